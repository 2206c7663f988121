#pragma once

#include "Style/views/AnimatedPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace orlet {

// The thinking dots drawn as one item: three dots 4.5 across, vertically centred, the first at
// the left edge and each next one half the spare width further. Every 1.2 s each dot rises 2.5
// while brightening from 0.4 to full, falls back in the same 0.4 s and rests 0.4 s; dot i runs
// 0.16 i s behind the first. The dots move 30 times a second, half the display's rate: the
// software renderer draws nothing on the frames between, and nothing while all three rest.
// The base is named in full: QML tooling finds another module's type only by that name.
class ThinkingDotsPainter : public orlet::AnimatedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(double time READ time NOTIFY timeChanged) ///< ms into the current cycle of 1200 since the dots started
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // clang-format on

public:
    static constexpr double diameter = 4.5;
    static constexpr double cycle = 1200;  ///< ms
    static constexpr double stagger = 160; ///< ms between one dot and the next
    static constexpr double rise = 2.5;
    static constexpr double frameInterval =
        1000.0 / AnimatedPaintedItem::framesPerSecond; ///< ms between drawn positions

    // Where one dot is at a moment.
    struct Dot {
        double x = 0;       ///< left edge
        double lift = 0;    ///< upwards from the vertical centre
        double opacity = 0; ///< 0.4 at rest, 1 at the top

        bool operator==(const Dot&) const = default;
    };

    explicit ThinkingDotsPainter(QQuickItem* parent = nullptr);

    // Dot `index` (0…2) at `time` ms after the start, in a row `width` wide.
    static Dot dot(int index, double time, double width);
    // The three dots as drawn at `time`: at the last whole frame interval.
    static std::array<Dot, 3> dots(double time, double width);

    double time() const;
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void timeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void advanced(bool newFrame) override;

private:
    // Asks for a repaint when what shows differs from what was drawn.
    void refresh();

    QColor color_ = Qt::white;
    std::array<Dot, 3> drawn_;
};

} // namespace orlet
