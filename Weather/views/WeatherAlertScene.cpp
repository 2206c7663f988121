/*
 * A QML item that paints an animated alert tile. prepare caches the parts that change only with
 * the kind, tile size or pixel ratio: the glow, the symbol with its shadow, the gradient, the
 * rounded mask and the border. Each frame copies the gradient and draws the canvas particles on
 * the copy, then the posed symbol and any flash. The rounded mask then cuts the copy to shape. The
 * glow, the tile layer and the border are drawn last, inset by the margin. The time is the origin
 * plus the elapsed animation time.
 */
#include "Weather/views/WeatherAlertScene.h"

#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"
#include "Style/views/Symbols.h"
#include "Weather/views/WeatherAlertCanvas.h"
#include "Weather/views/WeatherAlertStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orlet {

namespace {

QPainterPath tileShape(QSizeF tile, double inset = 0) {
    QPainterPath path;
    // The inset shrinks the corner radius too, so the inset outline stays parallel to the edge.
    path.addRoundedRect(QRectF(QPointF(0, 0), tile).adjusted(inset, inset, -inset, -inset),
                        WeatherAlertScene::cornerRadius - inset,
                        WeatherAlertScene::cornerRadius - inset);
    return path;
}

// The kind's symbol as an outline, centred on its ink, at the symbols' usual square per point.
QPainterPath symbolOutline(WeatherAlert::Kind kind, QColor& color) {
    const QByteArray name = WeatherAlert::symbol(kind).toUtf8();
    std::optional<SymbolMap::Glyph> glyph =
        SymbolMap::glyph(std::string_view(name.constData(), std::size_t(name.size())));
    if (!glyph) {
        // A missing symbol name falls back to the question mark. If that is missing as well, the
        // colour is white and the path is empty.
        glyph = SymbolMap::glyph("questionmark");
    }
    color = glyph && glyph->tint ? QColor(QRgb(*glyph->tint)) : QColor(Qt::white);
    if (!glyph) {
        return {};
    }
    const QRawFont font(SymbolFonts::data(glyph->filled),
                        WeatherAlertScene::symbolPoints * Symbols::sizeScale);
    const char32_t codepoint = glyph->codepoint;
    const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
    if (indexes.isEmpty()) {
        return {};
    }
    const QPainterPath path = font.pathForGlyph(indexes.front());
    // Centring on the glyph's ink lets the pose rotate and scale the symbol about its visual
    // centre.
    return path.translated(-path.boundingRect().center());
}

// Pictures are copied in bands of a few rows: Qt's raster engine hands a taller copy or fill to
// its thread pool, and waking its threads costs more than the copy.
constexpr int bandRows = 48;

std::vector<QRect> bands(const QImage& image) {
    std::vector<QRect> out;
    for (int y = 0; y < image.height(); y += bandRows) {
        // The last band is shorter: a height of 100 gives bands of 48, 48 and 4 rows.
        out.emplace_back(0, y, image.width(), std::min(bandRows, image.height() - y));
    }
    return out;
}

QRectF logical(const QRect& pixels, double scale) {
    return {QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale};
}

void drawInBands(QPainter& painter, QPointF at, const QImage& image) {
    const double scale = image.devicePixelRatio();
    for (const QRect& band : bands(image)) {
        // The source band is in image pixels, and its target is the same band in logical points,
        // offset by at.
        painter.drawImage(logical(band, scale).translated(at), image, band);
    }
}

// The glow only where the tile does not cover it: the four bands around the tile and the squares
// under its rounded corners, none of them tall.
void drawGlow(QPainter& painter, const ShadowImage::Drawn& glow, QSizeF tile) {
    const double w = tile.width();
    const double h = tile.height();
    // The glow's origin lies up and to the left of the tile by its reach.
    const double reach = -glow.origin.x();
    const double r = WeatherAlertScene::cornerRadius;
    const QRectF parts[] = {
        {-reach, -reach, w + 2 * reach, reach}, // above
        {-reach, h, w + 2 * reach, reach},      // below
        {-reach, 0, reach, h / 2},              // left
        {-reach, h / 2, reach, h / 2},
        {w, 0, reach, h / 2}, // right
        {w, h / 2, reach, h / 2},
        {0, 0, r, r},
        {w - r, 0, r, r}, // under the corners
        {0, h - r, r, r},
        {w - r, h - r, r, r},
    };
    const double scale = glow.image.devicePixelRatio();
    for (const QRectF& part : parts) {
        // The source rectangle moves the part into the glow image's own coordinates, then into
        // pixels. Example: with origin (-10, -10) and scale 2, a part at (-10, -10) reads from
        // pixel (0, 0).
        const QRectF source((part.topLeft() - glow.origin) * scale, part.size() * scale);
        painter.drawImage(part, glow.image, source);
    }
}

// The symbol with its shadow (black at 0.35, radius 6, 2 points down) as one picture, drawn once
// per kind: a glyph's outline is slow to fill every frame.
ShadowImage::Drawn symbolSprite(WeatherAlert::Kind kind, double scale) {
    QColor color;
    const QPainterPath outline = symbolOutline(kind, color);
    ShadowImage::Drawn shadow =
        ShadowImage::of(outline.translated(0, 2), QColor::fromRgbF(0, 0, 0, 0.35f), 6, scale);
    // With an empty outline there is no image, and the shadow is returned as it is.
    if (shadow.image.isNull()) {
        return shadow;
    }
    QPainter painter(&shadow.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating by -origin makes the outline's coordinates land where the shadow image put them.
    painter.translate(-shadow.origin);
    painter.fillPath(outline, color);
    return shadow;
}

} // namespace

WeatherAlertScene::WeatherAlertScene(QQuickItem* parent)
    : AnimatedPaintedItem(parent, Resume::WhereItStopped) {
    setAntialiasing(true);
    setAnimating(true);
}

WeatherAlertScene::~WeatherAlertScene() = default;

void WeatherAlertScene::setKind(QmlWeatherAlert::Kind kind) {
    if (kind == kind_) {
        return;
    }
    kind_ = kind;
    emit kindChanged();
    update();
}

void WeatherAlertScene::setOrigin(double origin) {
    if (origin == origin_) {
        return;
    }
    origin_ = origin;
    emit originChanged();
    // A new origin moves the shown time at once, not only on the next frame.
    setTime(origin_ + elapsed());
}

double WeatherAlertScene::margin() {
    // The margin equals the glow's reach, so the item's border area holds the whole glow.
    return ShadowImage::reach(glowRadius);
}

void WeatherAlertScene::advanced(bool newFrame) {
    if (newFrame) {
        setTime(origin_ + elapsed());
    }
}

void WeatherAlertScene::setTime(double time) {
    if (time == time_) {
        return;
    }
    time_ = time;
    emit timeChanged();
    update();
}

void WeatherAlertScene::prepare(QSizeF tile, double scale) {
    // The cache key is the kind, tile size and scale. A change in any of them rebuilds every
    // cached image.
    if (prepared_ && prepared_->kind == kind_ && prepared_->tile == tile &&
        prepared_->scale == scale) {
        return;
    }
    const WeatherAlertStyle::Look look = WeatherAlertStyle::of(kind_);
    QColor glow = look.accent;
    glow.setAlphaF(0.35f);
    Prepared prepared;
    prepared.kind = kind_;
    prepared.tile = tile;
    prepared.scale = scale;
    prepared.glow = ShadowImage::of(tileShape(tile), glow, glowRadius, scale);
    // A kind that has no plain equivalent falls back to the first kind.
    const WeatherAlert::Kind kind = fromQml(kind_).value_or(WeatherAlert::allKinds.front());
    prepared.symbol = symbolSprite(kind, scale);
    // Images are sized in device pixels and drawn through a scaled painter. The pixel ratio is set
    // afterwards, so they draw at the tile's logical size.
    const QSize pixels = (tile * scale).toSize();
    const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            draw(painter);
        }
        image.setDevicePixelRatio(scale);
        return image;
    };
    prepared.background = drawn([&](QPainter& painter) {
        QLinearGradient gradient(0, 0, 0, tile.height());
        gradient.setColorAt(0, look.top);
        gradient.setColorAt(1, look.bottom);
        painter.fillRect(QRectF(QPointF(0, 0), tile), gradient);
    });
    // The mask is opaque inside the rounded tile and clear outside it, for the DestinationIn pass
    // in paint.
    prepared.tileMask =
        drawn([&](QPainter& painter) { painter.fillPath(tileShape(tile), Qt::black); });
    prepared.border = drawn([&](QPainter& painter) {
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
        // The half-point inset keeps the 1-wide pen entirely inside the tile.
        painter.drawPath(tileShape(tile, 0.5));
    });
    prepared_ = std::move(prepared);
}

void WeatherAlertScene::paint(QPainter* painter) {
    const double m = margin();
    // The tile is the item minus the margin on every side. An item no wider or taller than two
    // margins draws nothing.
    const QSizeF tile(width() - 2 * m, height() - 2 * m);
    if (tile.isEmpty()) {
        return;
    }
    const double scale = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1;
    prepare(tile, scale);
    const WeatherAlert::Kind kind = fromQml(kind_).value_or(WeatherAlert::allKinds.front());
    const double t = time_;

    // Drawn on a copy of the gradient, then cut to the rounded tile.
    layer_ = prepared_->background;
    {
        QPainter layer(&layer_);
        layer.setRenderHint(QPainter::Antialiasing);
        // Particles go first, so the symbol and the flash cover them.
        WeatherAlertCanvas::draw(layer, kind, tile, t);

        const WeatherAlertCanvas::Pose pose = WeatherAlertCanvas::symbolPose(kind, t);
        const ShadowImage::Drawn& symbol = prepared_->symbol;
        // The sprite's area is in logical points around its own centre, which is where the pose
        // transform puts the origin.
        const QRectF area(symbol.origin, QSizeF(symbol.image.size()) / scale);
        layer.save();
        layer.translate(tile.width() / 2, tile.height() / 2 + pose.drop);
        layer.rotate(pose.degrees);
        layer.scale(pose.scale, pose.scale);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        WeatherAlertCanvas::inBands(layer, area,
                                    [&] { layer.drawImage(area.topLeft(), symbol.image); });
        layer.restore();

        if (WeatherAlertCanvas::flashes(kind)) {
            if (const double flash = WeatherAlertCanvas::flashOpacity(t); flash > 0) {
                // Plus composition adds the white, so the flash brightens the tile rather than
                // covering it.
                layer.setCompositionMode(QPainter::CompositionMode_Plus);
                const QColor white = QColor::fromRgbF(1, 1, 1, static_cast<float>(flash));
                for (const QRect& band : bands(layer_)) {
                    layer.fillRect(logical(band, scale), white);
                }
            }
        }
        // Everything outside the rounded tile goes: the mask covers every pixel, so the
        // corners are cleared too.
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        drawInBands(layer, QPointF(0, 0), prepared_->tileMask);
    }

    // Moving by the margin leaves room for the glow around the tile. The border goes on top of the
    // layer.
    painter->translate(m, m);
    drawGlow(*painter, prepared_->glow, tile);
    drawInBands(*painter, QPointF(0, 0), layer_);
    drawInBands(*painter, QPointF(0, 0), prepared_->border);
}

} // namespace orlet
