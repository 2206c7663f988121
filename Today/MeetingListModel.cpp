/*
 * Exposes the calendar service's meetings to QML as a flat list: each role reads one field of a
 * Meeting, with the start and end turned into local QDateTime values. setRows hands the new list
 * to the base class's replaceRows, keyed by each meeting's id.
 */
#include "Today/MeetingListModel.h"

#include <QDateTime>

namespace orlet {
namespace {

// Reads the time point as milliseconds since 1970; with no zone given, Qt puts the result in local
// time.
QDateTime local(Clock::Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

} // namespace

int MeetingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
    // Refuses invalid indexes, indexes past the last row or from another model, and child indexes,
    // so the vector access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Meeting& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case StartRole:
        return local(row.start);
    case EndRole:
        return local(row.end);
    case ColorRole:
        return row.color;
    case JoinURLRole:
        return row.joinURL.value_or(QUrl());
    case HasJoinURLRole:
        return row.joinURL.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> MeetingListModel::roleNames() const {
    return {
        {IdRole, "id"},
        {TitleRole, "title"},
        {StartRole, "start"},
        {EndRole, "end"},
        {ColorRole, "color"},
        {JoinURLRole, "joinURL"},
        {HasJoinURLRole, "hasJoinURL"},
    };
}

void MeetingListModel::setRows(std::vector<Meeting> rows) {
    replaceRows(rows_, std::move(rows), [](const Meeting& row) { return row.id; });
}

} // namespace orlet
