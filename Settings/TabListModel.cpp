/*
 * Exposes a flat list of notch tabs to QML. Each row's roles come from the tab value, its raw
 * name, and the fixed title and symbol tables below. setTabs hands the old and new lists to
 * ListModel's replaceRows, with rawName as the third argument.
 */
#include "Settings/TabListModel.h"

#include "Platform/QmlNotch.h"

namespace orlet {
namespace {

QString rawName(NotchTab tab) {
    const std::string_view raw = rawValue(tab);
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

} // namespace

int TabListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(tabs_.size());
}

QVariant TabListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, out-of-range rows and child indexes before tabs_ is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const NotchTab tab = tabs_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TabRole:
        // The tab is converted to the QML enum and returned as an int for QML.
        return static_cast<int>(toQml(tab));
    case NameRole:
        return rawName(tab);
    case Qt::DisplayRole:
    case TitleRole:
        return title(tab);
    case SymbolRole:
        return symbol(tab);
    default:
        return {};
    }
}

QHash<int, QByteArray> TabListModel::roleNames() const {
    return {{TabRole, "tab"}, {NameRole, "name"}, {TitleRole, "title"}, {SymbolRole, "symbol"}};
}

void TabListModel::setTabs(std::vector<NotchTab> tabs) {
    replaceRows(tabs_, std::move(tabs), rawName);
}

QString TabListModel::title(NotchTab tab) {
    switch (tab) {
    case NotchTab::media:
        return QStringLiteral("Media");
    case NotchTab::system:
        return QStringLiteral("System");
    case NotchTab::shelf:
        return QStringLiteral("Shelf");
    case NotchTab::today:
        return QStringLiteral("Today");
    case NotchTab::weather:
        return QStringLiteral("Weather");
    case NotchTab::activity:
        return QStringLiteral("Activity");
    }
    // Reached only by a value outside the listed enumerators; the result is then empty.
    return {};
}

QString TabListModel::symbol(NotchTab tab) {
    switch (tab) {
    case NotchTab::media:
        return QStringLiteral("play.circle.fill");
    case NotchTab::system:
        return QStringLiteral("cpu");
    case NotchTab::shelf:
        return QStringLiteral("tray.full.fill");
    case NotchTab::today:
        return QStringLiteral("calendar");
    case NotchTab::weather:
        return QStringLiteral("cloud.sun.fill");
    case NotchTab::activity:
        return QStringLiteral("sparkles");
    }
    return {};
}

} // namespace orlet
