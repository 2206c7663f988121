/*
 * A flat list model with one double per row, exposed under the "load" role. `setLoads` reconciles
 * the stored vector with a new one. It removes surplus rows at the end first, then reports all
 * changed rows shared by both as one dataChanged span, then appends new rows. Views thus keep
 * their delegates for processors that stay.
 */
#include "System/CoreLoadModel.h"

#include <algorithm>

namespace orlet {

int CoreLoadModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(loads_.size());
}

QVariant CoreLoadModel::data(const QModelIndex& index, int role) const {
    // Both LoadRole and DisplayRole return the load. Any other role, or an index outside this flat
    // list, gives an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != LoadRole && role != Qt::DisplayRole)) {
        return {};
    }
    return loads_[static_cast<std::size_t>(index.row())];
}

QHash<int, QByteArray> CoreLoadModel::roleNames() const {
    return {{LoadRole, "load"}};
}

void CoreLoadModel::setLoads(const std::vector<double>& loads) {
    const std::size_t before = loads_.size();
    // Shrinking comes first so the comparison loop below only sees rows both vectors hold.
    if (loads.size() < before) {
        beginRemoveRows({}, static_cast<int>(loads.size()), static_cast<int>(before) - 1);
        loads_.resize(loads.size());
        endRemoveRows();
    }
    // The rows both hold: one change over the span that differs.
    const std::size_t kept = loads_.size();
    // `first` starts at `kept` to mean "nothing changed". For example, old [0.1, 0.2, 0.3] and new
    // [0.1, 0.5, 0.3, 0.4] give first = last = 1, so one dataChanged for row 1, then row 3 is
    // inserted.
    std::size_t first = kept;
    std::size_t last = 0;
    for (std::size_t row = 0; row < kept; ++row) {
        if (loads_[row] != loads[row]) {
            loads_[row] = loads[row];
            first = std::min(first, row);
            last = row;
        }
    }
    // Unchanged rows between the first and last change are included in the single span.
    if (first < kept) {
        emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
    }
    if (loads.size() > kept) {
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(loads.size()) - 1);
        loads_.insert(loads_.end(), loads.begin() + static_cast<std::ptrdiff_t>(kept), loads.end());
        endInsertRows();
    }
    // The count signal fires only when rows were actually added or removed, not for value changes.
    if (loads_.size() != before) {
        emit countChanged();
    }
}

} // namespace orlet
