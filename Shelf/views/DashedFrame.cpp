/*
 * Strokes a dashed rounded outline in color_ with QPainter. setColor repaints and notifies only
 * when the color actually differs.
 */
#include "Shelf/views/DashedFrame.h"

#include <QPainter>
#include <QPen>

namespace orlet {

DashedFrame::DashedFrame(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DashedFrame::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
        emit colorChanged();
    }
}

void DashedFrame::paint(QPainter* painter) {
    QPen pen(color_, lineWidth);
    // Qt counts dash lengths in line widths.
    pen.setDashPattern({dash / lineWidth, gap / lineWidth});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The stroke is centred on the rectangle's edge, so insetting by half its width keeps the line
    // inside the bounds.
    const qreal inset = lineWidth / 2;
    painter->drawRoundedRect(boundingRect().adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace orlet
