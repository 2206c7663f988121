#pragma once

#include "Activity/views/ActivityRowStyle.h"

#include <QIdentityProxyModel>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class ActivityListModel;
class AppIcons;
class Appearance;

// The center's active or finished activities with what their rows paint: colours from the
// appearance and the application's icon. A new accent or app-colour setting repaints every row.
class ActivityRowsModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The activity tab's rows")

public:
    // After the list's own roles (id, title, detail, state, isActive, runTime, actionTitles, …).
    enum Role {
        ItemColorRole = Qt::UserRole + 64, ///< QColor: the application's colour, else the accent
        BackgroundRole,                    ///< QColor: the card
        HasBorderRole,                     ///< bool: waiting for the user
        BorderColorRole,                   ///< QColor: transparent without a border
        HasCapsuleRole,                    ///< bool: the application has a colour of its own
        CapsuleColorRole,                  ///< QColor: transparent without one
        IconOpacityRole,                   ///< double
        TitleOpacityRole,                  ///< double
        IconIDRole,        ///< QString: the application's id when its icon draws, else ""
        RowIDRole,         ///< QString: the list's id, under a name a QML item can take
        ActivityStateRole, ///< int: the list's state, under a name a QML item can take
    };

    ActivityRowsModel(ActivityListModel& rows, const Appearance& appearance, AppIcons& icons,
                      QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ActivityRowStyle styleAt(const QModelIndex& index) const;

private:
    void repaintAll();

    const Appearance& appearance_;
    AppIcons& icons_;
};

} // namespace orlet
