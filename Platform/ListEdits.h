#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orlet {

// One step that turns a list model's rows into new ones.
struct ListEdit {
    enum class Kind { remove, insert };

    Kind kind = Kind::remove;
    int first = 0; ///< row in the list as it is when the step runs; for inserts also in `after`
    int count = 0;

    bool operator==(const ListEdit&) const = default;
};

// The removes (last rows first) and then the inserts (first rows first) that turn rows keyed
// `before` into rows keyed `after`, keeping every row both hold. None when the kept rows
// changed order or a key appears twice: only a reset describes that.
std::optional<std::vector<ListEdit>> listEdits(const std::vector<QString>& before,
                                               const std::vector<QString>& after);

} // namespace orlet
