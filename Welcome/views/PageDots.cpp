/*
 * Draws one dot per page. The current dot is filled with the palette's highlight, and the rest
 * with the text colour at 30% alpha. The widget's accessible name follows the current page,
 * counted from 1.
 */
#include "Welcome/views/PageDots.h"

#include <QPainter>

namespace orlet {

PageDots::PageDots(int count, QWidget* parent) : QWidget(parent), count_(count) {
    setFixedSize(sizeHint());
    setAccessibleName(tr("Page %1 of %2").arg(1).arg(count_));
}

void PageDots::setCurrent(int current) {
    if (current != current_) {
        current_ = current;
        setAccessibleName(tr("Page %1 of %2").arg(current_ + 1).arg(count_));
        update();
    }
}

QSize PageDots::sizeHint() const {
    // Dots plus the gaps between them: 3 dots give 3 × 7 + 2 × 6 = 33 by 7 pixels, and 0 dots give
    // no width.
    return {count_ * diameter + std::max(0, count_ - 1) * gap, diameter};
}

void PageDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor faint = palette().color(QPalette::WindowText);
    faint.setAlphaF(0.3f);
    for (int dot = 0; dot < count_; ++dot) {
        painter.setBrush(dot == current_ ? palette().color(QPalette::Highlight) : faint);
        painter.drawEllipse(QRectF(dot * (diameter + gap), 0, diameter, diameter));
    }
}

} // namespace orlet
