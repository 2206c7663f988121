/*
 * Derives the ring from the time the animated base item shows. ring maps a time within the period
 * to a scale and an opacity; drawnRing snaps that time back to a frame boundary. paint records the
 * ring it drew, and advanced repaints only when the snapped ring differs from that record.
 */
#include "Activity/views/PulseDotPainter.h"

#include "Style/TimingCurves.h"

#include <QPainter>
#include <cmath>

namespace orlet {

namespace {

constexpr double smallest = 0.4;
constexpr double brightest = 0.9;

} // namespace

PulseDotPainter::PulseDotPainter(QQuickItem* parent) : AnimatedPaintedItem(parent) {
    setAntialiasing(true);
}

PulseDotPainter::Ring PulseDotPainter::ring(double time) {
    double local = std::fmod(time, period);
    // fmod keeps the sign of its argument, so a negative time is shifted into the range from 0 to
    // period.
    if (local < 0) {
        local += period;
    }
    const double eased = TimingCurves::easeOut().valueForProgress(local / period);
    // As eased runs from 0 to 1, the scale grows from 0.4 to 1 and the opacity falls from 0.9 to
    // 0.
    return {smallest + (1 - smallest) * eased, brightest * (1 - eased)};
}

PulseDotPainter::Ring PulseDotPainter::drawnRing(double time) {
    // Every time between two frame boundaries maps to the earlier boundary, so all of them give
    // the same ring.
    return ring(std::floor(time / frameInterval) * frameInterval);
}

double PulseDotPainter::time() const {
    return std::fmod(shownMs(), period);
}

void PulseDotPainter::advanced(bool) {
    emit timeChanged();
    // Compared with what paint last drew, so advances within a single frame interval cause no
    // repaint.
    if (drawnRing(shownMs()) != drawn_) {
        update();
    }
}

void PulseDotPainter::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        emit colorChanged();
        update();
    }
}

void PulseDotPainter::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF centre(width() / 2, height() / 2);
    // Stored so that advanced can compare against the state actually on screen.
    drawn_ = drawnRing(shownMs());
    QColor ringColour = color_;
    // The ring uses half of the colour's alpha, scaled by the ring's current opacity.
    ringColour.setAlphaF(color_.alphaF() * 0.5 * drawn_.opacity);
    painter->setBrush(ringColour);
    const double ringRadius = ringDiameter * drawn_.scale / 2;
    painter->drawEllipse(centre, ringRadius, ringRadius);
    painter->setBrush(color_);
    painter->drawEllipse(centre, coreDiameter / 2, coreDiameter / 2);
}

} // namespace orlet
