/*
 * Serves the activity items to views as rows, turning each item field into a Qt value for the
 * requested role. Rows live in a deque and change one at a time: insertItem and removeItem wrap
 * the edit in the matching begin/end notifications and then emit countChanged, while replaceItem
 * emits dataChanged for its single row. The row-editing methods do not check their row argument,
 * so callers must pass a position inside the list (or its end, for insertion). Icons are looked up
 * through the injected function each time the role is read.
 */
#include "Activity/ActivityListModel.h"

#include "Activity/QmlActivityState.h"
#include "OrletKit/ShellHook.h"

#include <QStringList>

namespace orlet {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Counts whole milliseconds since the clock's epoch, truncating; a point 2.5 s after the epoch
// yields 2500.
qint64 milliseconds(Clock::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

} // namespace

int ActivityListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so any valid parent index has no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QString ActivityListModel::detail(const ActivityItem& item) {
    // The step wins even when a message is also set: step "Building" with message "Done" gives
    // "Building".
    if (item.step) {
        return qt(*item.step);
    }
    return qt(item.message.value_or(item.appName));
}

QVariant ActivityListModel::data(const QModelIndex& index, int role) const {
    // Rejects foreign, out-of-range or child indexes, so the row used below is always inside
    // items_.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ActivityItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return qt(item.id());
    case AppIDRole:
        return qt(item.appID);
    case AppNameRole:
        return qt(item.appName);
    // Display shares the title, so views without role names still show something.
    case Qt::DisplayRole:
    case TitleRole:
        return qt(item.title);
    case SubtitleRole:
        return qt(item.subtitle.value_or(""));
    case DetailRole:
        return detail(item);
    case KindRole:
        return qt(item.kind);
    case StateRole:
        return static_cast<int>(toQml(item.state));
    case IsActiveRole:
        return item.isActive();
    case HasProgressRole:
        return item.progress.has_value();
    case ProgressRole:
        return item.progress.value_or(0);
    case StartedAtRole:
        return milliseconds(item.startedAt);
    case RunTimeRole: {
        if (!item.endedAt) {
            return QString();
        }
        // Truncates to whole seconds, so 65.9 s becomes 65 before formatting.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(*item.endedAt - item.startedAt);
        return qt(ShellHook::duration(seconds.count()));
    }
    case ActionIDsRole:
    case ActionTitlesRole: {
        // Both roles come from one pass in action order, so index i in either list names the same
        // action.
        QStringList texts;
        for (const ActivityAction& action : item.actions) {
            texts.append(qt(role == ActionIDsRole ? action.id : action.title));
        }
        return texts;
    }
    case CanActRole:
        return item.connection.has_value();
    case IconRole:
        // An empty std::function is never called; the row then gets an empty name.
        return iconOf_ ? iconOf_(item.appID) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityListModel::roleNames() const {
    return {
        {IdRole, "id"},
        {AppIDRole, "appID"},
        {AppNameRole, "appName"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {DetailRole, "detail"},
        {KindRole, "kind"},
        {StateRole, "state"},
        {IsActiveRole, "isActive"},
        {HasProgressRole, "hasProgress"},
        {ProgressRole, "progress"},
        {StartedAtRole, "startedAt"},
        {RunTimeRole, "runTime"},
        {ActionIDsRole, "actionIDs"},
        {ActionTitlesRole, "actionTitles"},
        {CanActRole, "canAct"},
        {IconRole, "icon"},
    };
}

void ActivityListModel::insertItem(int row, ActivityItem item) {
    // The row must lie in 0..size; views adjust their indexes only between this call and
    // endInsertRows.
    beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, std::move(item));
    endInsertRows();
    emit countChanged();
}

void ActivityListModel::removeItem(int row) {
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
    emit countChanged();
}

void ActivityListModel::replaceItem(int row, ActivityItem item) {
    ActivityItem& stored = items_[static_cast<std::size_t>(row)];
    if (stored == item) {
        return;
    }
    stored = std::move(item);
    const QModelIndex changed = index(row);
    // No roles are listed, so views refresh every role of the row.
    emit dataChanged(changed, changed);
}

} // namespace orlet
