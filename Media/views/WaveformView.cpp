/*
 * Paints a row of rounded bars whose heights pulse over time. barCenter spreads the bars from edge
 * to edge, and barScale turns seconds since the animation started into each bar's height factor
 * through an ease-in-ease-out curve. While AnimatedPaintedItem reports running, paint() reads
 * elapsed() for every bar; otherwise every bar is drawn at restingScale.
 */
#include "Media/views/WaveformView.h"

#include "Style/TimingCurves.h"

#include <QPainter>
#include <array>
#include <cmath>

namespace orlet {

WaveformView::WaveformView(QQuickItem* parent) : AnimatedPaintedItem(parent) {
    setAntialiasing(true);
}

void WaveformView::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
        emit colorChanged();
    }
}

void WaveformView::setBarCount(int count) {
    if (count != barCount_) {
        barCount_ = count;
        update();
        emit barCountChanged();
    }
}

qreal WaveformView::barCenter(int index, int count, qreal width) {
    // A width of 30 with 4 bars of 3 leaves a gap of (30 − 12) / 3 = 6, giving centres 1.5, 10.5,
    // 19.5 and 28.5. A single bar gets no gap and sits at 1.5.
    const qreal gap = count > 1 ? (width - barWidth * count) / (count - 1) : 0;
    return (gap + barWidth) * index + barWidth / 2;
}

double WaveformView::barDuration(int index) {
    static constexpr std::array<double, 5> durations{0.42, 0.55, 0.36, 0.48, 0.60};
    // Adding 5 before the second modulo keeps a negative index inside the table: −1 maps to 4.
    return durations[static_cast<std::size_t>((index % 5 + 5) % 5)];
}

double WaveformView::barScale(int index, double seconds) {
    // Bar i starts stagger × i seconds late (bar 2 at 0.22 s) and rests until then.
    const double local = seconds - stagger * index;
    if (local <= 0) {
        return restingScale;
    }
    const double duration = barDuration(index);
    // Up in one duration, back down in the next.
    const double cycle = std::fmod(local, 2 * duration);
    // A triangle wave from 0 to 1 and back. With a duration of 0.42 and local time 0.63, cycle is
    // 0.63 and progress is 2 − 1.5 = 0.5, halfway down.
    const double progress = cycle < duration ? cycle / duration : 2 - cycle / duration;
    return restingScale +
           (1 - restingScale) * TimingCurves::easeInEaseOut().valueForProgress(progress);
}

void WaveformView::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    const qreal full = height();
    for (int i = 0; i < barCount_; ++i) {
        const double scale = isRunning() ? barScale(i, elapsed()) : restingScale;
        const qreal h = full * scale;
        // A rounded bar squeezed vertically: its corners squeeze with it.
        painter->drawRoundedRect(
            QRectF(barCenter(i, barCount_, width()) - barWidth / 2, (full - h) / 2, barWidth, h),
            barWidth / 2, barWidth / 2 * scale);
    }
}

} // namespace orlet
