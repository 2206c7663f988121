#pragma once

#include "Activity/ActivityItem.h"
#include "Platform/ListModel.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <deque>
#include <functional>

namespace orlet {

// The active or the recently finished activities as the activity tab lists them. A started
// activity is one inserted row, an ended or expired one a removed row, an update a changed row.
class ActivityListModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The activity center's lists")

public:
    enum Role {
        IdRole = Qt::UserRole + 1, ///< QString: application id, "/", activity id
        AppIDRole,                 ///< QString: the sender's application
        AppNameRole,               ///< QString: its display name
        TitleRole,                 ///< QString
        SubtitleRole,              ///< QString: "" without one
        DetailRole,                ///< QString: the step, else the end message, else the app name
        KindRole,                  ///< QString: "agent" or "progress"
        StateRole,                 ///< int: a QmlActivityState::State (`ActivityState.Waiting`)
        IsActiveRole,              ///< bool: not yet ended
        HasProgressRole,           ///< bool
        ProgressRole,              ///< double: 0…1; 0 without progress
        StartedAtRole,             ///< qint64: milliseconds on the injected monotonic clock
        RunTimeRole,               ///< QString: "1m 5s" once ended; "" while active
        ActionIDsRole,             ///< QStringList: the offered buttons' ids, in order
        ActionTitlesRole,          ///< QStringList: their titles, in the same order
        CanActRole,                ///< bool: bound to a connection that can hear an action
        IconRole,                  ///< QString: the application's icon name; "" without one
    };

    // `iconOf` names the icon remembered for an application id; empty for none.
    explicit ActivityListModel(std::function<QString(const std::string& appID)> iconOf,
                               QObject* parent = nullptr)
        : ListModel(parent), iconOf_(std::move(iconOf)) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One row at a time: the lists change one activity at a time, however long they are.
    void insertItem(int row, ActivityItem item);
    void removeItem(int row);
    // Views hear of the row only when it differs.
    void replaceItem(int row, ActivityItem item);

    // What a row says below its title.
    static QString detail(const ActivityItem& item);

private:
    std::function<QString(const std::string&)> iconOf_;
    std::deque<ActivityItem> items_;
};

} // namespace orlet
