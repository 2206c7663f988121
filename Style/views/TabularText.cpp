/*
 * A QML item that paints one line through TabularDigits in the system font built from `size_` and
 * `weight_`. Each setter acts only when the value differs. It then refreshes the implicit size
 * when the width or height can change, schedules a repaint and emits its signal. Painting and
 * measuring both go through `font()`, so the implicit size matches what is drawn.
 */
#include "Style/views/TabularText.h"

#include "Style/views/Fonts.h"
#include "Style/views/TabularDigits.h"

#include <QPainter>
#include <cmath>

namespace orlet {

// Even with empty text, this gives the item a line's height (width 0), so a layout reserves room
// before the first value arrives.
TabularText::TabularText(QQuickItem* parent) : QQuickPaintedItem(parent) {
    updateImplicitSize();
}

void TabularText::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        updateImplicitSize();
        update();
        emit textChanged();
    }
}

// Colour affects neither width nor height, so the implicit size is left alone.
void TabularText::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
        emit colorChanged();
    }
}

void TabularText::setSize(qreal size) {
    if (size != size_) {
        size_ = size;
        updateImplicitSize();
        update();
        emit fontChanged();
    }
}

void TabularText::setWeight(int weight) {
    if (weight != weight_) {
        weight_ = weight;
        updateImplicitSize();
        update();
        emit fontChanged();
    }
}

// Alignment only moves text within the bounds, so the implicit size is not recomputed.
void TabularText::setHorizontalAlignment(int alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        update();
        emit alignmentChanged();
    }
}

QFont TabularText::font() const {
    return Fonts::system(size_, weight_);
}

void TabularText::paint(QPainter* painter) {
    painter->setFont(font());
    painter->setPen(color_);
    // The stored int is read as Qt::Alignment. `draw` looks only at AlignRight and AlignHCenter
    // and always centres vertically.
    TabularDigits::draw(*painter, boundingRect(), Qt::Alignment(alignment_), text_);
}

void TabularText::updateImplicitSize() {
    const QFontMetricsF metrics(font());
    // Both measures are rounded up to whole pixels so the implicit size is never narrower or
    // shorter than the fractional text.
    setImplicitSize(std::ceil(TabularDigits::width(text_, metrics)), std::ceil(metrics.height()));
}

} // namespace orlet
