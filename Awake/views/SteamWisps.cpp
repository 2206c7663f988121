/*
 * Paints the steam by drawing one S curve into a cached image, then stamping that image once per
 * wisp on each frame, at the place and opacity that pose() derives from the elapsed time. The
 * image is redrawn only when the colour or the device pixel ratio changes. While not running,
 * nothing is painted.
 */
#include "Awake/views/SteamWisps.h"

#include "Style/TimingCurves.h"

#include <QPainter>
#include <cmath>

namespace orlet {
namespace {

// Of the eased rise, the share spent fading in; the rest fades out.
constexpr double fadeIn = 0.4;

// A wisp sprite's margin around the curve: half the line and a pixel of antialiasing.
constexpr qreal margin = SteamWisps::lineWidth / 2 + 1;

} // namespace

SteamWisps::SteamWisps(QQuickItem* parent) : AnimatedPaintedItem(parent) {
    setAntialiasing(true);
}

void SteamWisps::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        // A null sprite makes the next sprite() call redraw the curve in the new colour.
        sprite_ = QImage();
        update();
        emit colorChanged();
    }
}

qreal SteamWisps::centerX(int index, qreal width) {
    // With count 3, spacing 3.5 and width 20, the wisps are centred at 6.5, 10 and 13.5.
    return width / 2 + (index - (count - 1) / 2.0) * spacing;
}

SteamWisps::Pose SteamWisps::pose(int index, double seconds) {
    const double local = seconds - stagger * index;
    // Until its stagger has passed, a wisp keeps the default pose of opacity 0, which paint skips;
    // wisp 2 first shows 1.2 s in.
    if (local < 0) {
        return {};
    }
    // One eased clock drives the rise and the fade together, as one group animation.
    const double eased =
        TimingCurves::easeOut().valueForProgress(std::fmod(local, duration) / duration);
    // The opacity peaks at 0.9 when eased is 0.4. Eased 0.2 gives 0.9·0.2/0.4 = 0.45, and eased
    // 0.7 gives 0.9·0.3/0.6 = 0.45.
    const double opacity =
        eased < fadeIn ? peakOpacity * eased / fadeIn : peakOpacity * (1 - eased) / (1 - fadeIn);
    return {riseHeight * eased, opacity};
}

QPainterPath SteamWisps::curve() {
    QPainterPath path(QPointF(curveWidth / 2, curveHeight));
    // The control points reach past both sides, to 1.1 and −0.1 of the width, so the path bends
    // into an S from the bottom centre to the top centre.
    path.cubicTo(QPointF(curveWidth * 1.1, curveHeight * 0.7),
                 QPointF(-curveWidth * 0.1, curveHeight * 0.3), QPointF(curveWidth / 2, 0));
    return path;
}

const QImage& SteamWisps::sprite(qreal devicePixelRatio) {
    if (!sprite_.isNull() && sprite_.devicePixelRatio() == devicePixelRatio) {
        return sprite_;
    }
    const QSizeF size(curveWidth + 2 * margin, curveHeight + 2 * margin);
    sprite_ = QImage((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    sprite_.setDevicePixelRatio(devicePixelRatio);
    sprite_.fill(Qt::transparent);
    QPainter painter(&sprite_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The margin keeps the line's half width and its antialiasing inside the image.
    painter.translate(margin, margin);
    painter.drawPath(curve());
    return sprite_;
}

void SteamWisps::paint(QPainter* painter) {
    if (!isRunning()) {
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& wisp = sprite(painter->device()->devicePixelRatioF());
    for (int i = 0; i < count; ++i) {
        const Pose p = pose(i, elapsed());
        if (p.opacity <= 0) {
            continue;
        }
        painter->setOpacity(p.opacity);
        // Subtracting half the curve width and the margin puts the curve's centre at centerX and,
        // before it rises, at baseline; p.rise then lifts it.
        painter->drawImage(QPointF(centerX(i, width()) - curveWidth / 2 - margin,
                                   baseline - curveHeight / 2 - p.rise - margin),
                           wisp);
    }
}

} // namespace orlet
