#pragma once

#include "Platform/ListModel.h"
#include "Today/Meeting.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

namespace orlet {

// The next meetings of today as the today tab lists them, earliest first.
class MeetingListModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar service's meetings")

public:
    enum Role {
        IdRole = Qt::UserRole + 1, ///< QString: the event's id and start
        TitleRole,                 ///< QString: never empty ("Untitled")
        StartRole,                 ///< QDateTime: local time
        EndRole,                   ///< QDateTime: local time
        ColorRole,                 ///< QColor: the calendar's, else the system blue
        JoinURLRole,               ///< QUrl: the video call; empty without one
        HasJoinURLRole,            ///< bool
    };

    explicit MeetingListModel(QObject* parent = nullptr) : ListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Meeting>& rows() const { return rows_; }
    // Rows are told apart by their id.
    void setRows(std::vector<Meeting> rows);

private:
    std::vector<Meeting> rows_;
};

} // namespace orlet
