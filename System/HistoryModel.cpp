/*
 * A list model over a RingBuffer of doubles, exposed under the "value" role, where each `append`
 * is one inserted row at the end. Once full, the oldest row is removed through the model's own
 * remove signals before the insert. The ring buffer therefore never drops a value behind the
 * views' backs.
 */
#include "System/HistoryModel.h"

namespace orlet {

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(values_.elements().size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != ValueRole && role != Qt::DisplayRole)) {
        return {};
    }
    return values_.elements()[static_cast<std::size_t>(index.row())];
}

QHash<int, QByteArray> HistoryModel::roleNames() const {
    return {{ValueRole, "value"}};
}

void HistoryModel::append(double value) {
    const std::size_t size = values_.elements().size();
    // Removing row 0 here, inside begin/endRemoveRows, makes the buffer's own eviction in `append`
    // unnecessary, since the size is now below capacity.
    if (size >= values_.capacity()) {
        beginRemoveRows({}, 0, 0);
        values_.removeOldest();
        endRemoveRows();
    }
    const int row = static_cast<int>(values_.elements().size());
    beginInsertRows({}, row, row);
    values_.append(value);
    endInsertRows();
    // Once full, a remove and an insert leave the count unchanged, so countChanged fires only
    // while the history is still filling.
    if (size < values_.capacity()) {
        emit countChanged();
    }
}

} // namespace orlet
