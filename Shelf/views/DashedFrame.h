#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A rounded rectangle stroked with a dashed line, inside the item's bounds: the shelf's drop
// area. Qt Quick's Rectangle draws only solid borders.
class DashedFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< of the dashes
    // clang-format on

public:
    static constexpr qreal radius = 14;
    static constexpr qreal lineWidth = 1.5;
    static constexpr qreal dash = 6;
    static constexpr qreal gap = 4;

    explicit DashedFrame(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor color_ = Qt::white;
};

} // namespace orlet
