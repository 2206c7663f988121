#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orlet {

// The notch's outline: concave "ears" where it meets the top edge of the display, straight
// sides, rounded bottom corners. Both radii shrink to fit a narrow or short rectangle, so the
// outline never crosses itself while the body springs through small sizes.
struct NotchShape {
    double topRadius = 6;
    double bottomRadius = 12;

    bool operator==(const NotchShape&) const = default;

    // The ear and corner radii actually used in `rect`.
    double earIn(const QRectF& rect) const;
    double cornerIn(const QRectF& rect) const;

    // Rebuilt on every frame while the body springs: a few elements, filled non-zero.
    QPainterPath path(const QRectF& rect) const;
};

} // namespace orlet
