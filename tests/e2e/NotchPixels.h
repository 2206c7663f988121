#pragma once
// The notch as a screenshot shows it, on any desktop.

#include "XDesktop.h"

namespace orlet::test {

// Widths of the black body as a screenshot shows it, with or without its ears and anti-aliased
// edges: closed about 190 + 2 x 6, open about 560 + 2 x 16.
constexpr int closedNarrowest = 184;
constexpr int closedWidest = 208;
constexpr int openNarrowest = 550;
constexpr int openWidest = 600;
// Inside the closed body, and below it but inside the open one.
constexpr int closedRow = 5;
constexpr int openRow = 160;

inline bool isClosedAt(const Image& image, int x) {
    const int width = image.blackRunWidth(closedRow, x);
    return width >= closedNarrowest && width <= closedWidest && !image.isBlack(x, openRow);
}

inline bool isOpenAt(const Image& image, int x) {
    const int width = image.blackRunWidth(openRow, x);
    return width >= openNarrowest && width <= openWidest;
}

} // namespace orlet::test
