#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A progress ring: a faint full circle and, over it, the arc of the progress in a colour,
// starting at the top and running clockwise, with round ends. The strokes are centred on the
// circle inscribed in the item less half a line, so nothing is cut off at the edges.
class ProgressRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged) ///< 0…1; outside drawn clamped
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< of the arc
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged) ///< points; 2 unless set
    // clang-format on

public:
    static constexpr double trackOpacity = 0.2;

    explicit ProgressRingPainter(QQuickItem* parent = nullptr);

    // The arc's sweep in sixteenths of a degree as QPainter counts them: negative runs
    // clockwise; 0 draws nothing and a whole turn the full circle.
    static int sweepFor(double progress);

    double progress() const { return progress_; }
    void setProgress(double progress);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();
    void colorChanged();
    void lineWidthChanged();

private:
    double progress_ = 0;
    QColor color_ = Qt::white;
    double lineWidth_ = 2;
};

} // namespace orlet
