/*
 * Sizes the header's tab buttons.
 */
#include "Notch/views/ExpandedHeader.h"

#include <algorithm>
#include <cmath>

namespace orlet {

double ExpandedHeader::tabWidth(int tabCount, double notchWidth) {
    const double spacing = buttonSpacing * std::max(tabCount - 1, 0);
    // Zero tabs divide by one. For example, 3 tabs beside a 200-point camera: 166 - 4 - 4 = 158,
    // /3 floors to 52, clamped to 30.
    const double share = ((contentWidth - notchWidth) * 0.5 - 4 - spacing) / std::max(tabCount, 1);
    return std::clamp(std::floor(share), 20.0, 30.0);
}

} // namespace orlet
