#pragma once

#include "Platform/QmlWeatherAlert.h"
#include "Style/ShadowImage.h"
#include "Style/views/AnimatedPaintedItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orlet {

// The weather alert's animated picture: the kind's gradient, its weather, its symbol and, for
// storms, the lightning flash, in a rounded tile with a glow of the kind's accent. It is drawn
// from its time alone, which follows Qt's animation time from `origin` on at most 30 frames a
// second while the item is shown and animating (from the start), and stands still while it is
// hidden.
// The base is named in full: QML tooling finds another module's type only by that name.
class WeatherAlertScene : public orlet::AnimatedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(orlet::QmlWeatherAlert::Kind kind READ kind WRITE setKind NOTIFY kindChanged) ///< Hail at first
    Q_PROPERTY(double origin READ origin WRITE setOrigin NOTIFY originChanged) ///< seconds, the time of the first frame; 0 at first
    Q_PROPERTY(double time READ time NOTIFY timeChanged) ///< seconds, the time drawn: origin plus the animation time shown so far, in 1/30 s steps
    Q_PROPERTY(double margin READ margin CONSTANT) ///< points around the tile for its glow: the item is the tile plus this on every side
    // clang-format on

public:
    static constexpr double cornerRadius = 16;
    static constexpr double glowRadius = 12;
    static constexpr double symbolPoints = 34;

    explicit WeatherAlertScene(QQuickItem* parent = nullptr);
    ~WeatherAlertScene() override;

    QmlWeatherAlert::Kind kind() const { return kind_; }
    void setKind(QmlWeatherAlert::Kind kind);
    double origin() const { return origin_; }
    void setOrigin(double origin);
    double time() const { return time_; }
    static double margin();

    void paint(QPainter* painter) override;

signals:
    void kindChanged();
    void originChanged();
    void timeChanged();

protected:
    void advanced(bool newFrame) override;

private:
    void setTime(double time);
    void prepare(QSizeF tile, double scale);

    QmlWeatherAlert::Kind kind_ = QmlWeatherAlert::Kind::Hail;
    double origin_ = 0;
    double time_ = 0;

    // Drawn once per kind, size and pixel scale, then only copied.
    struct Prepared {
        QmlWeatherAlert::Kind kind = QmlWeatherAlert::Kind::Hail;
        QSizeF tile;
        double scale = 0;
        ShadowImage::Drawn glow;
        ShadowImage::Drawn symbol; ///< the symbol over its shadow, centred on the symbol's ink
        QImage background;         ///< the kind's gradient
        QImage tileMask;           ///< opaque inside the rounded tile, clear outside
        QImage border;             ///< the faint edge inside the tile
    };
    std::optional<Prepared> prepared_;
    QImage layer_;
};

} // namespace orlet
