#pragma once

#include "Style/views/AnimatedPaintedItem.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// Three wisps of steam over the keep-awake cup: small S curves side by side that, while
// animating, rise and fade in and out one after the other; unseen while still.
// The base is named in full: QML tooling finds another module's type only by that name.
class SteamWisps : public orlet::AnimatedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< white unless set

public:
    static constexpr int count = 3;
    static constexpr qreal spacing = 3.5;   // between neighbouring wisps' centres
    static constexpr qreal baseline = 11;   // a wisp's vertical centre before it rises
    static constexpr qreal curveWidth = 2;  // of one wisp's curve
    static constexpr qreal curveHeight = 5; //
    static constexpr qreal lineWidth = 1.4; //
    static constexpr double duration = 1.8; // seconds of one rise
    static constexpr double stagger = 0.6;  // seconds between the starts of neighbours
    static constexpr qreal riseHeight = 5;  // points risen in one duration
    static constexpr double peakOpacity = 0.9;

    // Where wisp `index` is `seconds` after the animation started.
    struct Pose {
        qreal rise = 0; // points above its resting place
        double opacity = 0;
        bool operator==(const Pose&) const = default;
    };

    explicit SteamWisps(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // The horizontal centre of wisp `index` in a view `width` wide.
    static qreal centerX(int index, qreal width);
    static Pose pose(int index, double seconds);
    // One wisp, curveWidth × curveHeight, from its foot at the bottom to its tip at the top.
    static QPainterPath curve();

    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    // One wisp drawn once per colour and pixel density: each frame only places it.
    const QImage& sprite(qreal devicePixelRatio);

    QColor color_ = Qt::white;
    QImage sprite_;
};

} // namespace orlet
