/*
 * Builds the notch outline as one closed path: a quadratic ear curving inward and down from each
 * top corner, straight sides, and quadratic bottom corners, with both radii first clamped to the
 * rectangle.
 */
#include "Notch/NotchShape.h"

#include <algorithm>

namespace orlet {

double NotchShape::earIn(const QRectF& rect) const {
    return std::max(0.0, std::min(rect.width() * 0.25, topRadius));
}

double NotchShape::cornerIn(const QRectF& rect) const {
    const double t = earIn(rect);
    // For width 100 and height 30, the ear is min(25, 6) = 6 and the corner is min(15, 12, 44) =
    // 12; the third bound keeps both corners inside the span between the ears.
    return std::max(0.0,
                    std::min({rect.height() * 0.5, bottomRadius, (rect.width() - 2 * t) * 0.5}));
}

QPainterPath NotchShape::path(const QRectF& r) const {
    const double t = earIn(r);
    const double b = cornerIn(r);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(r.left(), r.top());
    path.quadTo(r.left() + t, r.top(), r.left() + t, r.top() + t);
    path.lineTo(r.left() + t, r.bottom() - b);
    path.quadTo(r.left() + t, r.bottom(), r.left() + t + b, r.bottom());
    path.lineTo(r.right() - t - b, r.bottom());
    path.quadTo(r.right() - t, r.bottom(), r.right() - t, r.bottom() - b);
    path.lineTo(r.right() - t, r.top() + t);
    path.quadTo(r.right() - t, r.top(), r.right(), r.top());
    path.closeSubpath();
    return path;
}

} // namespace orlet
