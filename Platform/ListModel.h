#pragma once

#include "Platform/ListEdits.h"

#include <QAbstractListModel>
#include <vector>

namespace orlet {

// The base of the list models the views bind to: a row count that notifies, and one way to
// bring the rows to a new list that tells views exactly which rows came, went or changed.
class ListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged) ///< rows; 0 when empty

public:
    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    explicit ListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Makes `rows` equal to `next`: rows are told apart by `keyOf`; new keys are inserted, lost
    // ones removed, kept rows whose value differs reported as changed. A reset when kept rows
    // moved.
    template <typename Row, typename KeyOf>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf);
};

template <typename Row, typename KeyOf>
void ListModel::replaceRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf) {
    std::vector<QString> before;
    before.reserve(rows.size());
    for (const Row& row : rows) {
        before.push_back(keyOf(row));
    }
    std::vector<QString> after;
    after.reserve(next.size());
    for (const Row& row : next) {
        after.push_back(keyOf(row));
    }
    const std::size_t oldCount = rows.size();
    const std::optional<std::vector<ListEdit>> edits = listEdits(before, after);
    if (!edits) {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    } else {
        for (const ListEdit& edit : *edits) {
            const auto first = static_cast<std::ptrdiff_t>(edit.first);
            const auto last = first + static_cast<std::ptrdiff_t>(edit.count);
            if (edit.kind == ListEdit::Kind::remove) {
                beginRemoveRows({}, edit.first, edit.first + edit.count - 1);
                rows.erase(rows.begin() + first, rows.begin() + last);
                endRemoveRows();
            } else {
                beginInsertRows({}, edit.first, edit.first + edit.count - 1);
                rows.insert(rows.begin() + first, next.begin() + first, next.begin() + last);
                endInsertRows();
            }
        }
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (!(rows[row] == next[row])) {
                rows[row] = std::move(next[row]);
                const QModelIndex changed = index(static_cast<int>(row));
                emit dataChanged(changed, changed);
            }
        }
    }
    if (rows.size() != oldCount) {
        emit countChanged();
    }
}

} // namespace orlet
