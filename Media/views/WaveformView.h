#pragma once

#include "Style/views/AnimatedPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// Bars that rise and fall while music plays: each 3 wide and as tall as the view, centred
// vertically, scaled vertically between a quarter and full height, each at its own pace and
// a little after the one before; held at a quarter while still.
// The base is named in full: QML tooling finds another module's type only by that name.
class WaveformView : public orlet::AnimatedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< white unless set
    Q_PROPERTY(int barCount READ barCount WRITE setBarCount NOTIFY barCountChanged) ///< 4 unless set; fewer than 1 draws none
    // clang-format on

public:
    static constexpr qreal barWidth = 3;
    static constexpr double restingScale = 0.25;
    static constexpr double stagger = 0.11; // seconds between the starts of neighbouring bars

    explicit WaveformView(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    int barCount() const { return barCount_; }
    void setBarCount(int count);

    // The horizontal centre of bar `index` of `count` spread over `width`, the first touching
    // the left edge and the last the right.
    static qreal barCenter(int index, int count, qreal width);
    // Seconds from a quarter to full height, by the bar's place in a cycle of five.
    static double barDuration(int index);
    // The vertical scale of bar `index` `seconds` after the animation started: up and back
    // down for ever, easing in and out, from its start on.
    static double barScale(int index, double seconds);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void barCountChanged();

private:
    QColor color_ = Qt::white;
    int barCount_ = 4;
};

} // namespace orlet
