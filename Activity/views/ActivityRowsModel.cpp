/*
 * Passes an activity list through unchanged and adds roles for painting each row. Those roles are
 * computed on every read from the source row's title, app name, state and active flag, together
 * with the appearance settings. Roles the list already has are forwarded as they are; the added
 * ones mostly go through styleAt. Nothing is cached, so when the accent or app colours change,
 * repaintAll only has to signal the rows again.
 */
#include "Activity/views/ActivityRowsModel.h"

#include "Activity/ActivityListModel.h"
#include "Settings/Appearance.h"
#include "Style/views/AppIcons.h"

namespace orlet {

ActivityRowsModel::ActivityRowsModel(ActivityListModel& rows, const Appearance& appearance,
                                     AppIcons& icons, QObject* parent)
    : QIdentityProxyModel(parent), appearance_(appearance), icons_(icons) {
    // An identity proxy keeps the same rows as this list, so each source role read below comes
    // from the row the view asked for.
    setSourceModel(&rows);
    connect(&appearance, &Appearance::accentChanged, this, &ActivityRowsModel::repaintAll);
    connect(&appearance, &Appearance::appColorsChanged, this, &ActivityRowsModel::repaintAll);
}

// Reads through the base class rather than the overridden data, so no added role is computed from
// another added role. The app colour is looked up only while the app-colours setting is on;
// otherwise it is nullopt and the style falls back to the accent.
ActivityRowStyle ActivityRowsModel::styleAt(const QModelIndex& index) const {
    const QString title = QIdentityProxyModel::data(index, ActivityListModel::TitleRole).toString();
    const QString appName =
        QIdentityProxyModel::data(index, ActivityListModel::AppNameRole).toString();
    const auto state = static_cast<QmlActivityState::State>(
        QIdentityProxyModel::data(index, ActivityListModel::StateRole).toInt());
    const bool isActive =
        QIdentityProxyModel::data(index, ActivityListModel::IsActiveRole).toBool();
    const std::optional<QColor> appColor =
        appearance_.appColors() ? Appearance::appColor(title, appName) : std::nullopt;
    return ActivityRowStyle::of(state, isActive, appColor, appearance_.accent());
}

QVariant ActivityRowsModel::data(const QModelIndex& index, int role) const {
    // The list's own roles sit below ItemColorRole and pass straight through, as does any read on
    // an invalid index.
    if (role < ItemColorRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return QIdentityProxyModel::data(index, role);
    }
    if (role == RowIDRole) {
        return QIdentityProxyModel::data(index, ActivityListModel::IdRole);
    }
    if (role == ActivityStateRole) {
        return QIdentityProxyModel::data(index, ActivityListModel::StateRole);
    }
    if (role == IconIDRole) {
        const QString appID =
            QIdentityProxyModel::data(index, ActivityListModel::AppIDRole).toString();
        // An app id that AppIcons lacks becomes an empty string, which the rows read as having no
        // icon.
        return icons_.has(appID) ? appID : QString();
    }
    // Built once and shared by all the style roles below; ItemColorRole computes it too but does
    // not use it.
    const ActivityRowStyle style = styleAt(index);
    switch (role) {
    case ItemColorRole: {
        const QString title =
            QIdentityProxyModel::data(index, ActivityListModel::TitleRole).toString();
        const QString appName =
            QIdentityProxyModel::data(index, ActivityListModel::AppNameRole).toString();
        // The item colour comes from Appearance::activityColor, not from the row style.
        return appearance_.activityColor(title, appName);
    }
    case BackgroundRole:
        return style.background;
    case HasBorderRole:
        return style.border.has_value();
    case BorderColorRole:
        // An optional colour falls back to transparent, so QML always receives a QColor.
        return style.border.value_or(Qt::transparent);
    case HasCapsuleRole:
        return style.capsule.has_value();
    case CapsuleColorRole:
        return style.capsule.value_or(Qt::transparent);
    case IconOpacityRole:
        return style.iconOpacity;
    case TitleOpacityRole:
        return style.titleOpacity;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityRowsModel::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert({
        {ItemColorRole, "itemColor"},
        {BackgroundRole, "background"},
        {HasBorderRole, "hasBorder"},
        {BorderColorRole, "borderColor"},
        {HasCapsuleRole, "hasCapsule"},
        {CapsuleColorRole, "capsuleColor"},
        {IconOpacityRole, "iconOpacity"},
        {TitleOpacityRole, "titleOpacity"},
        {IconIDRole, "iconID"},
        {RowIDRole, "rowID"},
        {ActivityStateRole, "activityState"},
    });
    return names;
}

void ActivityRowsModel::repaintAll() {
    // With no rows, index(-1, 0) would be invalid, so nothing is emitted; otherwise column 0 of
    // every row is signalled for the listed roles.
    if (rowCount() > 0) {
        emit dataChanged(
            index(0, 0), index(rowCount() - 1, 0),
            {ItemColorRole, BackgroundRole, BorderColorRole, HasCapsuleRole, CapsuleColorRole});
    }
}

} // namespace orlet
