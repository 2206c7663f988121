/*
 * Adds display roles on top of ClipboardEntryModel without reordering its rows: a relative time
 * from each entry's date and the injected Clock, a "Copied" mark for one entry id, and the text on
 * one line. While watched, scheduleTimes finds the soonest moment any row's text changes and
 * schedules refreshTimes for then. refreshTimes emits dataChanged for the time roles and schedules
 * again. markCopied sets the mark and schedules its removal after markTime.
 */
#include "Shelf/views/ClipboardRowModel.h"

#include "Shelf/ClipboardEntryModel.h"

#include <QDateTime>
#include <array>

namespace orlet {

namespace {

using namespace std::chrono_literals;

struct Unit {
    Clock::Duration length;
    const char* suffix;
};

// Largest first; under a minute there is no unit.
constexpr std::array<Unit, 4> units{{
    {std::chrono::weeks(1), "w ago"},
    {std::chrono::days(1), "d ago"},
    {1h, "h ago"},
    {1min, "m ago"},
}};

} // namespace

ClipboardRowModel::ClipboardRowModel(ClipboardEntryModel& entries, Clock& clock, QLocale locale,
                                     QObject* parent)
    : QIdentityProxyModel(parent), clock_(clock), locale_(std::move(locale)) {
    setSourceModel(&entries);
    // A new row brings its own time, and a time to turn; an entry that went takes its mark
    // with it.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this] {
        if (watching_) {
            scheduleTimes();
        }
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this] {
        // match searches from row 0 for the marked id. When no row still carries it, the mark and
        // its pending removal are cleared.
        const bool kept = !copiedId_.isEmpty() && !match(index(0, 0), ClipboardEntryModel::IdRole,
                                                         copiedId_, 1, Qt::MatchExactly)
                                                       .isEmpty();
        if (!kept) {
            setCopiedId({});
        }
    });
}

QString ClipboardRowModel::timeText(Clock::Duration age, const QLocale& locale) {
    for (const Unit& unit : units) {
        // Units are tried largest first, and the first that fits gives a truncated count. 3 days 5
        // hours reads "3d ago"; 90 seconds reads "1m ago".
        if (age >= unit.length) {
            return locale.toString(static_cast<qlonglong>(age / unit.length)) +
                   QLatin1String(unit.suffix);
        }
    }
    return QStringLiteral("now");
}

Clock::Duration ClipboardRowModel::untilNextText(Clock::Duration age) {
    if (age < 0s) {
        // A future date reads "now" until its age reaches one minute. At age -10s that is 70s
        // away.
        return -age + 1min;
    }
    for (const Unit& unit : units) {
        if (age >= unit.length) {
            // This is the time to the next whole unit: at 2h 20m the hour count changes in 40
            // minutes.
            return unit.length - age % unit.length;
        }
    }
    // Under a minute, the text turns to "1m ago" when the age reaches one minute: at 45s, that is
    // in 15s.
    return 1min - age;
}

QVariant ClipboardRowModel::data(const QModelIndex& index, int role) const {
    switch (role) {
    case TimeRole:
        return timeText(ageOf(index.row()), locale_);
    case CopiedRole:
        return !copiedId_.isEmpty() &&
               QIdentityProxyModel::data(index, ClipboardEntryModel::IdRole).toString() ==
                   copiedId_;
    case StampRole:
        // The stamp reads the other two roles through data. It shows "Copied" when marked and the
        // time otherwise.
        return data(index, CopiedRole).toBool() ? QStringLiteral("Copied") : data(index, TimeRole);
    case EntryIdRole:
        return QIdentityProxyModel::data(index, ClipboardEntryModel::IdRole);
    case LineRole:
        // A copied paragraph shows its start.
        return QIdentityProxyModel::data(index, ClipboardEntryModel::TextRole)
            .toString()
            .simplified();
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QHash<int, QByteArray> ClipboardRowModel::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(TimeRole, "time");
    names.insert(CopiedRole, "copied");
    names.insert(StampRole, "stamp");
    names.insert(LineRole, "line");
    names.insert(EntryIdRole, "entryId");
    return names;
}

Clock::Duration ClipboardRowModel::ageOf(int row) const {
    const QDateTime date =
        QIdentityProxyModel::data(index(row, 0), ClipboardEntryModel::DateRole).toDateTime();
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.date().time_since_epoch());
    return now - std::chrono::milliseconds(date.toMSecsSinceEpoch());
}

void ClipboardRowModel::markCopied(const QString& id) {
    setCopiedId(id);
    // When the scheduled job runs, it clears the mark through setCopiedId, which announces the
    // change for every row.
    unmark_ = clock_.schedule(markTime, [this] { setCopiedId({}); });
}

void ClipboardRowModel::setCopiedId(const QString& id) {
    // An empty id means the mark is going away, so a pending timed clear is cancelled even if no
    // mark was set.
    if (id.isEmpty()) {
        unmark_.cancel();
    }
    if (copiedId_ == id) {
        return;
    }
    copiedId_ = id;
    if (rowCount() > 0) {
        // The whole column is announced because the old and new marked rows are not looked up.
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {CopiedRole, StampRole});
    }
}

void ClipboardRowModel::watch(bool watching) {
    if (watching_ == watching) {
        return;
    }
    watching_ = watching;
    if (watching) {
        refreshTimes();
    } else {
        nextTime_.cancel();
    }
}

void ClipboardRowModel::refreshTimes() {
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {TimeRole, StampRole});
    }
    scheduleTimes();
}

void ClipboardRowModel::scheduleTimes() {
    if (rowCount() == 0) {
        nextTime_.cancel();
        return;
    }
    // Starting at one week also caps the wait for a row dated far in the future.
    Clock::Duration next = std::chrono::weeks(1);
    for (int row = 0; row < rowCount(); ++row) {
        next = std::min(next, untilNextText(ageOf(row)));
    }
    // The job runs refreshTimes, which schedules the next one, so updates chain until watch(false)
    // cancels nextTime_.
    nextTime_ = clock_.schedule(next, [this] { refreshTimes(); });
}

} // namespace orlet
