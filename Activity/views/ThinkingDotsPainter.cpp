/*
 * Paints three bouncing dots whose positions depend only on time and width. dot() works out one
 * dot, dots() snaps the time to the frame grid, and paint() records in drawn_ what it drew. Each
 * frame advance and each resize calls refresh(), which repaints only when the snapped dots differ
 * from drawn_, so resting frames cost no paint.
 */
#include "Activity/views/ThinkingDotsPainter.h"

#include <QPainter>
#include <cmath>

namespace orlet {

namespace {

constexpr double step = 400; // ms: up, down, rest
constexpr double restOpacity = 0.4;

} // namespace

ThinkingDotsPainter::ThinkingDotsPainter(QQuickItem* parent) : AnimatedPaintedItem(parent) {
    setAntialiasing(true);
}

ThinkingDotsPainter::Dot ThinkingDotsPainter::dot(int index, double time, double width) {
    Dot result;
    // Each gap is half the spare width. At width 20 the spare is 6.5, so the dots sit at 0, 7.75
    // and 15.5, and the last one ends at the right edge.
    result.x = index * ((width - 3 * diameter) / 2 + diameter);
    // A dot that starts later rests until then, which is where its own cycle ends: the same as
    // running its cycle that much behind from the beginning.
    double local = std::fmod(time - index * stagger, cycle);
    // fmod keeps the sign of a negative time. Dot 2 at 100 ms gets -220, which is shifted to 980
    // and so falls in its rest phase.
    if (local < 0) {
        local += cycle;
    }
    double up = 0; // 0 at rest, 1 at the top
    if (local < step) {
        up = local / step;
    } else if (local < 2 * step) {
        up = 1 - (local - step) / step;
    }
    result.lift = rise * up;
    result.opacity = restOpacity + (1 - restOpacity) * up;
    return result;
}

std::array<ThinkingDotsPainter::Dot, 3> ThinkingDotsPainter::dots(double time, double width) {
    const double shown = std::floor(time / frameInterval) * frameInterval;
    return {dot(0, shown, width), dot(1, shown, width), dot(2, shown, width)};
}

double ThinkingDotsPainter::time() const {
    return std::fmod(shownMs(), cycle);
}

void ThinkingDotsPainter::advanced(bool) {
    emit timeChanged();
    refresh();
}

void ThinkingDotsPainter::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        emit colorChanged();
        update();
    }
}

void ThinkingDotsPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    refresh();
}

void ThinkingDotsPainter::refresh() {
    if (dots(shownMs(), width()) != drawn_) {
        update();
    }
}

void ThinkingDotsPainter::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const double top = (height() - diameter) / 2;
    drawn_ = dots(shownMs(), width());
    for (const Dot& d : drawn_) {
        QColor colour = color_;
        // Multiplies the colour's own alpha rather than replacing it, so a half-transparent colour
        // stays half-transparent even at the top.
        colour.setAlphaF(colour.alphaF() * d.opacity);
        painter->setBrush(colour);
        painter->drawEllipse(QRectF(d.x, top - d.lift, diameter, diameter));
    }
}

} // namespace orlet
