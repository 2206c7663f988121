/*
 * Paints a faint full track circle and a clockwise arc for the progress. Each setter repaints only
 * when its value actually changes. sweepFor converts progress into QPainter's signed
 * sixteenth-degree sweep.
 */
#include "Activity/views/ProgressRingPainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orlet {

namespace {

// QPainter's angles: sixteenths of a degree, counter-clockwise from three o'clock.
constexpr int fullTurn = 360 * 16;
// Ninety degrees counter-clockwise from three o'clock is twelve o'clock, where the arc starts.
constexpr int top = 90 * 16;

} // namespace

ProgressRingPainter::ProgressRingPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

int ProgressRingPainter::sweepFor(double progress) {
    // Written as !(progress > 0) so that NaN, zero and negative values all draw no arc.
    if (!(progress > 0)) {
        return 0;
    }
    // For example, 0.25 gives -lround(0.25 × 5760) = -1440, a clockwise quarter turn; values above
    // 1 clamp to -5760.
    return -static_cast<int>(std::lround(std::min(progress, 1.0) * fullTurn));
}

void ProgressRingPainter::setProgress(double progress) {
    if (progress != progress_) {
        progress_ = progress;
        emit progressChanged();
        update();
    }
}

void ProgressRingPainter::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        emit colorChanged();
        update();
    }
}

void ProgressRingPainter::setLineWidth(double width) {
    if (width != lineWidth_) {
        lineWidth_ = width;
        emit lineWidthChanged();
        update();
    }
}

void ProgressRingPainter::paint(QPainter* painter) {
    // Subtracting a whole line width leaves half a stroke of room on each side; a 20×16 item with
    // width 2 gets side 14 at (3, 1).
    const double side = std::min(width(), height()) - lineWidth_;
    if (side <= 0) {
        return;
    }
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    QPen track(QColor::fromRgbF(1, 1, 1, trackOpacity), lineWidth_);
    painter->setPen(track);
    painter->drawEllipse(circle);
    const int sweep = sweepFor(progress_);
    // A zero sweep skips the arc, so a round cap never draws a stray dot at the top.
    if (sweep != 0) {
        QPen arc(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap);
        painter->setPen(arc);
        painter->drawArc(circle, top, sweep);
    }
}

} // namespace orlet
