#pragma once

#include <QByteArray>

namespace orlet {

// One file on the shelf, by its absolute path as the file system spells it (bytes, which need
// not be UTF-8).
struct ShelfItem {
    QByteArray path;

    bool operator==(const ShelfItem&) const = default;
};

} // namespace orlet
