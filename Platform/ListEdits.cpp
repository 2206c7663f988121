/*
 * Works out the model edits between two keyed row lists. Keys must be unique within each list, and
 * the keys both lists share must keep their order. Lost rows then become removes and new rows
 * become inserts, with adjacent rows merged into one edit.
 */
#include "Platform/ListEdits.h"

#include <QSet>

namespace orlet {
namespace {

// Runs of consecutive indices in `indices` (ascending), as (first, count).
std::vector<std::pair<int, int>> runs(const std::vector<int>& indices) {
    // Indices 2, 3, 5 give (2, 2) and (5, 1): an index extends the last run only when it directly
    // follows that run.
    std::vector<std::pair<int, int>> result;
    for (const int index : indices) {
        if (!result.empty() && result.back().first + result.back().second == index) {
            ++result.back().second;
        } else {
            result.emplace_back(index, 1);
        }
    }
    return result;
}

// The set of keys, or none as soon as a key is seen a second time.
std::optional<QSet<QString>> uniqueKeys(const std::vector<QString>& keys) {
    QSet<QString> set;
    for (const QString& key : keys) {
        if (set.contains(key)) {
            return std::nullopt;
        }
        set.insert(key);
    }
    return set;
}

} // namespace

std::optional<std::vector<ListEdit>> listEdits(const std::vector<QString>& before,
                                               const std::vector<QString>& after) {
    const std::optional<QSet<QString>> beforeKeys = uniqueKeys(before);
    const std::optional<QSet<QString>> afterKeys = uniqueKeys(after);
    if (!beforeKeys || !afterKeys) {
        return std::nullopt;
    }

    std::vector<int> removed;
    std::vector<QString> keptBefore;
    for (int row = 0; row < static_cast<int>(before.size()); ++row) {
        if (afterKeys->contains(before[row])) {
            keptBefore.push_back(before[row]);
        } else {
            removed.push_back(row);
        }
    }
    std::vector<int> inserted;
    std::vector<QString> keptAfter;
    for (int row = 0; row < static_cast<int>(after.size()); ++row) {
        if (beforeKeys->contains(after[row])) {
            keptAfter.push_back(after[row]);
        } else {
            inserted.push_back(row);
        }
    }
    // Different lists mean a shared key moved relative to another shared key, which no removing or
    // inserting of other rows can express.
    if (keptBefore != keptAfter) {
        return std::nullopt;
    }

    std::vector<ListEdit> edits;
    // From the back, so the rows of a later remove have not moved yet.
    const std::vector<std::pair<int, int>> removedRuns = runs(removed);
    for (auto run = removedRuns.rbegin(); run != removedRuns.rend(); ++run) {
        edits.push_back({ListEdit::Kind::remove, run->first, run->second});
    }
    // From the front: every row before an insert is in place by then.
    for (const auto& [first, count] : runs(inserted)) {
        // Before a, b, c and after a, x, c give remove (1, 1) and then insert (1, 1); the insert's
        // row is counted in `after`.
        edits.push_back({ListEdit::Kind::insert, first, count});
    }
    return edits;
}

} // namespace orlet
