#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace orlet {

// A soft shadow or glow as a picture: the software renderer runs no shader effects, so a view
// draws the blurred shape once and then only copies it. The blur is Gaussian with a standard
// deviation of half the radius, as the views' shadow radii mean it.
class ShadowImage {
public:
    struct Drawn {
        QImage image;   ///< premultiplied, at `scale` pixels per point (its device pixel ratio)
        QPointF origin; ///< where the image's top-left corner goes, in the shape's coordinates
    };

    // `shape` filled with `color` and blurred by `radius` points, on a picture `scale` times the
    // points; how far the blur reaches beyond the shape.
    static Drawn of(const QPainterPath& shape, const QColor& color, double radius,
                    double scale = 1);
    static double reach(double radius);
};

} // namespace orlet
