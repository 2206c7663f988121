#pragma once

#include "Style/views/AnimatedPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The pulse drawn as one item: a 6-point dot in the colour and, behind it, a ring in the colour
// at half its alpha that swells from 0.4 to the full 12 points while fading from 0.9 to nothing,
// easing out, every 1.3 s. It moves 30 times a second, half the display's rate: the software
// renderer draws nothing on the frames between.
// The base is named in full: QML tooling finds another module's type only by that name.
class PulseDotPainter : public orlet::AnimatedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(double time READ time NOTIFY timeChanged) ///< ms into the current round of 1300 since the pulse started
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // clang-format on

public:
    static constexpr double coreDiameter = 6;
    static constexpr double ringDiameter = 12;
    static constexpr double period = 1300; ///< ms
    static constexpr double frameInterval =
        1000.0 / AnimatedPaintedItem::framesPerSecond; ///< ms between drawn states

    // The ring at a moment.
    struct Ring {
        double scale = 1;
        double opacity = 0;

        bool operator==(const Ring&) const = default;
    };

    explicit PulseDotPainter(QQuickItem* parent = nullptr);

    // The ring `time` ms after the start.
    static Ring ring(double time);
    // The ring as drawn at `time`: at the last whole frame interval.
    static Ring drawnRing(double time);

    double time() const;
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void timeChanged();
    void colorChanged();

protected:
    void advanced(bool newFrame) override;

private:
    QColor color_ = Qt::white;
    Ring drawn_;
};

} // namespace orlet
