/*
 * Serves the today tab's prepared rows to QML: data reads one Row field per role, and roleNames
 * gives the names the QML delegates use, with the id published as "meetingId". Rows are replaced
 * through the base class's replaceRows, matched by id.
 */
#include "Today/views/MeetingRowsModel.h"

namespace orlet {

int MeetingRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MeetingRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case ColorRole:
        return row.color;
    case TimesRole:
        return row.times;
    case TimesColorRole:
        return row.timesColor;
    case HasJoinURLRole:
        return row.joinURL.has_value();
    case JoinNameRole:
        // Built on each read from the title, so "Standup" gives "Join Standup"; it is returned
        // whether or not the row has a link.
        return QStringLiteral("Join ") + row.title;
    default:
        return {};
    }
}

QHash<int, QByteArray> MeetingRowsModel::roleNames() const {
    return {
        {IdRole, "meetingId"},      {TitleRole, "title"},           {ColorRole, "color"},
        {TimesRole, "times"},       {TimesColorRole, "timesColor"}, {HasJoinURLRole, "hasJoinURL"},
        {JoinNameRole, "joinName"},
    };
}

void MeetingRowsModel::setRows(std::vector<Row> rows) {
    replaceRows(rows_, std::move(rows), [](const Row& row) { return row.id; });
}

} // namespace orlet
