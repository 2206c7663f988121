#pragma once

#include "Platform/QmlWeatherAlert.h"
#include "Style/ShadowImage.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace orlet {

// The weather alert's animated picture: the kind's gradient, its weather, its symbol and, for
// storms, the lightning flash, in a rounded tile with a glow of the kind's accent. It is drawn
// from its time alone, which follows Qt's animation time from `origin` on at most 30 frames a
// second while the item is shown, and stands still while it is hidden.
class WeatherAlertScene : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(orlet::QmlWeatherAlert::Kind kind READ kind WRITE setKind NOTIFY kindChanged) ///< Hail at first
    Q_PROPERTY(double origin READ origin WRITE setOrigin NOTIFY originChanged) ///< seconds, the time of the first frame; 0 at first
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged) ///< time moves while shown; true at first
    Q_PROPERTY(double time READ time NOTIFY timeChanged) ///< seconds, the time drawn: origin plus the animation time shown so far, in 1/30 s steps
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged) ///< the time is moving now: running, shown and on a window
    Q_PROPERTY(double margin READ margin CONSTANT) ///< points around the tile for its glow: the item is the tile plus this on every side
    // clang-format on

public:
    static constexpr double framesPerSecond = 30;
    static constexpr double cornerRadius = 16;
    static constexpr double glowRadius = 12;
    static constexpr double symbolPoints = 34;

    explicit WeatherAlertScene(QQuickItem* parent = nullptr);
    ~WeatherAlertScene() override;

    QmlWeatherAlert::Kind kind() const { return kind_; }
    void setKind(QmlWeatherAlert::Kind kind);
    double origin() const { return origin_; }
    void setOrigin(double origin);
    bool isRunning() const { return running_; }
    void setRunning(bool running);
    double time() const { return time_; }
    bool isAnimating() const;
    static double margin();

    void paint(QPainter* painter) override;

signals:
    void kindChanged();
    void originChanged();
    void runningChanged();
    void timeChanged();
    void animatingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    class Timeline;

    // `shownIn`: the window it is in now, told apart while it changes.
    void updateAnimating(const QQuickWindow* shownIn);
    void advanceBy(qint64 milliseconds);
    void setTime(double time);
    void prepare(QSizeF tile, double scale);

    QmlWeatherAlert::Kind kind_ = QmlWeatherAlert::Kind::Hail;
    double origin_ = 0;
    bool running_ = true;
    double time_ = 0;
    // Animation time shown so far, and the frame drawn.
    qint64 shownMs_ = 0;
    qint64 frame_ = 0;
    std::unique_ptr<Timeline> timeline_;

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
