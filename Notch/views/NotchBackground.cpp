/*
 * Paints the notch body in a padded item. Geometry setters resize the item and repaint. Look
 * setters go through setLook, which snapshots the previous Input and restarts a fade animation
 * while the item is shown. paint() draws the current style alone or, during the fade, the
 * snapshot's style with the new one over it at rising opacity. The shadow image is cached under a
 * key of everything it depends on and is rebuilt only when that key changes.
 */
#include "Notch/views/NotchBackground.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace orlet {
namespace {

// Stop positions run from 0 to 1 between `top` and `bottom`, so callers pass the body's edges and
// the gradient spans the body, not the padded item.
QLinearGradient verticalGradient(const NotchBackgroundStyle::Stops& stops, double top,
                                 double bottom) {
    QLinearGradient gradient(0, top, 0, bottom);
    for (const auto& [at, color] : stops) {
        gradient.setColorAt(at, color);
    }
    return gradient;
}

} // namespace

NotchBackground::NotchBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(lookFadeMs);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step repaints, so the cross-fade advances frame by frame.
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Once the fade ends, the old look is dropped and paint() draws only the current one.
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        fadingFrom_.reset();
        update();
    });
}

void NotchBackground::setBodyWidth(double width) {
    if (width == bodyWidth_) {
        return;
    }
    bodyWidth_ = width;
    geometryChanged();
}

void NotchBackground::setBodyHeight(double height) {
    if (height == bodyHeight_) {
        return;
    }
    bodyHeight_ = height;
    // The style is computed from the height too, so it is kept in the style input.
    input_.height = height;
    geometryChanged();
}

void NotchBackground::setTopRadius(double radius) {
    if (radius == shape_.topRadius) {
        return;
    }
    shape_.topRadius = radius;
    geometryChanged();
}

void NotchBackground::setBottomRadius(double radius) {
    if (radius == shape_.bottomRadius) {
        return;
    }
    shape_.bottomRadius = radius;
    geometryChanged();
}

void NotchBackground::geometryChanged() {
    // The item is the body plus 40 points on each side for the shadow: a 200×32 body gives a
    // 280×112 item.
    setImplicitSize(bodyWidth_ + 2 * paddingPoints, bodyHeight_ + 2 * paddingPoints);
    emit geometryInputChanged();
    update();
}

void NotchBackground::setBlackTop(double points) {
    if (points == input_.blackTop) {
        return;
    }
    input_.blackTop = points;
    emit lookInputChanged();
    update();
}

void NotchBackground::lookChanged() {
    emit lookInputChanged();
    update();
}

void NotchBackground::setOpen(bool open) {
    if (open == input_.open) {
        return;
    }
    input_.open = open;
    lookChanged();
}

void NotchBackground::setSurface(NotchBackgroundStyle::Surface surface) {
    setLook(input_.surface, surface);
}

void NotchBackground::setEdge(NotchBackgroundStyle::Edge edge) {
    setLook(input_.edge, edge);
}

void NotchBackground::setSurfaceTint(const QColor& tint) {
    setLook(input_.surfaceTint, tint);
}

void NotchBackground::setMediaGlow(const QColor& glow) {
    // An invalid color means no glow and is stored as an empty optional.
    setLook(input_.mediaGlow, glow.isValid() ? std::optional(glow) : std::nullopt);
}

// The appearance's changes cross-fade from the look that was drawn.
template <typename T> void NotchBackground::setLook(T& field, const T& value) {
    if (field == value) {
        return;
    }
    // A hidden or windowless item takes the new look at once, without fading. A change during a
    // fade restarts it from the look that was targeted.
    if (isVisible() && window() != nullptr) {
        fadingFrom_ = input_;
        // Stopping first makes start() run again from 0, even when a fade is under way.
        fade_.stop();
        fade_.start();
    }
    field = value;
    lookChanged();
}

QRectF NotchBackground::bodyRect() const {
    return QRectF(paddingPoints, paddingPoints, bodyWidth_, bodyHeight_);
}

QPainterPath NotchBackground::outline() const {
    return shape_.path(bodyRect());
}

NotchBackgroundStyle NotchBackground::style() const {
    return NotchBackgroundStyle::of(input_);
}

bool NotchBackground::contains(const QPointF& point) const {
    // An empty body takes no taps, whatever the outline path holds.
    return bodyWidth_ > 0 && bodyHeight_ > 0 && outline().contains(point);
}

void NotchBackground::paintStyle(QPainter* painter, const NotchBackgroundStyle& style,
                                 double opacity) {
    // Zero opacity draws nothing: at the first frame of a fade, only the old look is drawn.
    if (opacity <= 0) {
        return;
    }
    const QPainterPath path = outline();
    const QRectF body = bodyRect();
    painter->save();
    painter->setOpacity(opacity);
    if (style.shadowColor.alpha() > 0) {
        const double scale = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
        // The radius is keyed in device pixels, so moving to a screen of another scale rebuilds
        // the shadow.
        const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                                .arg(width())
                                .arg(height())
                                .arg(bodyWidth_)
                                .arg(bodyHeight_)
                                .arg(shape_.topRadius)
                                .arg(shape_.bottomRadius)
                                .arg(style.shadowColor.rgba())
                                .arg(style.shadowRadius * scale);
        if (key != shadowKey_) {
            // The shadow is cast from the outline moved down by shadowOffset.
            shadow_ = ShadowImage::of(path.translated(0, NotchBackgroundStyle::shadowOffset),
                                      style.shadowColor, style.shadowRadius, scale);
            shadowKey_ = key;
        }
        if (style.translucent) {
            // Under glass the shadow would darken the body: it shows only outside it.
            QPainterPath outside;
            outside.addRect(boundingRect());
            painter->setClipPath(outside.subtracted(path));
        }
        painter->drawImage(shadow_.origin, shadow_.image);
        // Without this, the fills below, which lie inside the path, would be clipped away.
        painter->setClipping(false);
    }
    if (style.translucent) {
        // Translucent styles lay the glass base first, under the gradient fill.
        painter->fillPath(path, NotchBackgroundStyle::glassBase());
    }
    painter->fillPath(path, verticalGradient(style.fill, body.top(), body.bottom()));
    if (style.edgeLine) {
        NotchBackgroundStyle::Stops stroke;
        // Each fade stop's alpha scales the edge color's alpha, so the stroke fades along the
        // height: an edge alpha of 0.8 with a stop of 0.5 gives 0.4.
        for (const auto& [at, mask] : style.edgeFade) {
            QColor color = style.edgeColor;
            color.setAlphaF(style.edgeColor.alphaF() * mask.alphaF());
            stroke.emplace_back(at, color);
        }
        painter->strokePath(path,
                            QPen(QBrush(verticalGradient(stroke, body.top(), body.bottom())), 1.0));
    }
    painter->restore();
}

void NotchBackground::paint(QPainter* painter) {
    // An empty body paints nothing, not even a shadow.
    if (bodyWidth_ <= 0 || bodyHeight_ <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const NotchBackgroundStyle now = style();
    if (!fadingFrom_) {
        paintStyle(painter, now, 1.0);
        return;
    }
    NotchBackgroundStyle::Input from = *fadingFrom_;
    // The old look takes the current open state, black top and height, so only surface, edge, tint
    // and glow fade, and a change of those three shows at once in both layers.
    from.open = input_.open;
    from.blackTop = input_.blackTop;
    from.height = input_.height;
    const NotchBackgroundStyle before = NotchBackgroundStyle::of(from);
    const double progress = fade_.currentValue().toDouble();
    // Opaque fills lay the new one over the old; translucent ones trade places.
    const bool translucent = before.translucent || now.translucent;
    // For example, at progress 0.3 an opaque change draws the old look fully and the new one over
    // it at 0.3. If either is translucent, the old one is drawn at 0.7 instead.
    paintStyle(painter, before, translucent ? 1.0 - progress : 1.0);
    paintStyle(painter, now, progress);
}

} // namespace orlet
