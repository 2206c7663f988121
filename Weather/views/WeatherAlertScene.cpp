#include "Weather/views/WeatherAlertScene.h"

#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"
#include "Style/views/Symbols.h"
#include "Weather/views/WeatherAlertCanvas.h"
#include "Weather/views/WeatherAlertStyle.h"

#include <QAbstractAnimation>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRawFont>
#include <algorithm>

namespace orlet {

// Qt's animation time for the scene: it advances with every animation frame, from the same
// driver as every other animation (so a test's manual driver moves it too).
class WeatherAlertScene::Timeline : public QAbstractAnimation {
public:
    explicit Timeline(WeatherAlertScene& scene) : scene_(scene) {}
    int duration() const override { return -1; }

    void begin() {
        last_ = 0;
        start();
    }

protected:
    // A frame moves the scene on by at most a tenth of a second: after a restart Qt may hand one
    // frame all the time the scene spent hidden, and the weather should not leap.
    void updateCurrentTime(int milliseconds) override {
        scene_.advanceBy(std::clamp(milliseconds - last_, 0, longestFrameMs));
        last_ = milliseconds;
    }

private:
    static constexpr int longestFrameMs = 100;

    WeatherAlertScene& scene_;
    int last_ = 0;
};

namespace {

QPainterPath tileShape(QSizeF tile, double inset = 0) {
    QPainterPath path;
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
    return path.translated(-path.boundingRect().center());
}

} // namespace

WeatherAlertScene::WeatherAlertScene(QQuickItem* parent)
    : QQuickPaintedItem(parent), timeline_(std::make_unique<Timeline>(*this)) {
    setAntialiasing(true);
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
    setTime(origin_ + static_cast<double>(frame_) / framesPerSecond);
}

void WeatherAlertScene::setRunning(bool running) {
    if (running == running_) {
        return;
    }
    running_ = running;
    emit runningChanged();
    updateAnimating();
}

bool WeatherAlertScene::isAnimating() const {
    return timeline_->state() == QAbstractAnimation::Running;
}

double WeatherAlertScene::margin() {
    return ShadowImage::reach(glowRadius);
}

void WeatherAlertScene::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) {
        updateAnimating();
    }
}

void WeatherAlertScene::updateAnimating() {
    const bool wanted = running_ && isVisible() && window() != nullptr;
    if (wanted == isAnimating()) {
        return;
    }
    if (wanted) {
        timeline_->begin();
    } else {
        timeline_->stop();
    }
    emit animatingChanged();
}

void WeatherAlertScene::advanceBy(qint64 milliseconds) {
    shownMs_ += milliseconds;
    const auto frame = static_cast<qint64>(static_cast<double>(shownMs_) * framesPerSecond / 1000);
    if (frame == frame_) {
        return;
    }
    frame_ = frame;
    setTime(origin_ + static_cast<double>(frame_) / framesPerSecond);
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
    const WeatherAlert::Kind kind = fromQml(kind_).value_or(WeatherAlert::allKinds.front());
    prepared.symbol = symbolOutline(kind, prepared.symbolColor);
    prepared.symbolShadow =
        ShadowImage::of(prepared.symbol, QColor::fromRgbF(0, 0, 0, 0.35f), 6, scale);
    const QSize pixels = (tile * scale).toSize();
    prepared.tileMask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    prepared.tileMask.fill(Qt::transparent);
    {
        QPainter mask(&prepared.tileMask);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.scale(scale, scale);
        mask.fillPath(tileShape(tile), Qt::black);
    }
    prepared.tileMask.setDevicePixelRatio(scale);
    prepared_ = std::move(prepared);
    layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer_.setDevicePixelRatio(scale);
}

void WeatherAlertScene::paint(QPainter* painter) {
    const double m = margin();
    const QSizeF tile(width() - 2 * m, height() - 2 * m);
    if (tile.isEmpty()) {
        return;
    }
    const double scale = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1;
    prepare(tile, scale);
    const WeatherAlert::Kind kind = fromQml(kind_).value_or(WeatherAlert::allKinds.front());
    const WeatherAlertStyle::Look look = WeatherAlertStyle::of(kind);
    const double t = time_;

    layer_.fill(Qt::transparent);
    {
        QPainter layer(&layer_);
        layer.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, tile.height());
        gradient.setColorAt(0, look.top);
        gradient.setColorAt(1, look.bottom);
        layer.fillRect(QRectF(QPointF(0, 0), tile), gradient);

        WeatherAlertCanvas::draw(layer, kind, tile, t);

        const WeatherAlertCanvas::Pose pose = WeatherAlertCanvas::symbolPose(kind, t);
        layer.save();
        layer.translate(tile.width() / 2, tile.height() / 2 + pose.drop);
        layer.rotate(pose.degrees);
        layer.scale(pose.scale, pose.scale);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        const ShadowImage::Drawn& shadow = prepared_->symbolShadow;
        layer.drawImage(shadow.origin + QPointF(0, 2), shadow.image);
        layer.fillPath(prepared_->symbol, prepared_->symbolColor);
        layer.restore();

        if (WeatherAlertCanvas::flashes(kind)) {
            if (const double flash = WeatherAlertCanvas::flashOpacity(t); flash > 0) {
                layer.setCompositionMode(QPainter::CompositionMode_Plus);
                layer.fillRect(QRectF(QPointF(0, 0), tile),
                               QColor::fromRgbF(1, 1, 1, static_cast<float>(flash)));
            }
        }
        // Everything outside the rounded tile goes: the mask covers every pixel, so the
        // corners are cleared too.
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.drawImage(QPointF(0, 0), prepared_->tileMask);
    }

    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(m, m);
    painter->drawImage(prepared_->glow.origin, prepared_->glow.image);
    painter->drawImage(QPointF(0, 0), layer_);
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tileShape(tile, 0.5));
}

} // namespace orlet
