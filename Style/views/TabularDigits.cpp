/*
 * Lays text out so that every single-unit digit takes a fixed cell as wide as the font's widest
 * digit, and every other character keeps its own advance. `walk` is the one layout pass. `width`
 * runs it only to total the advances, and `draw` runs it again to place each piece after aligning
 * the total inside the bounds, so measured and drawn widths always agree.
 */
#include "Style/views/TabularDigits.h"

#include <QPainter>
#include <algorithm>

namespace orlet {
namespace {

// The cell is the largest advance among '0' to '9'. For example, advances of 7 for '1' and 9 for
// '8' give a cell of 9.
qreal digitWidth(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    return widest;
}

// Calls `each` with every character (a surrogate pair as one), its left edge and its own
// advance; returns the whole width.
template <typename Each> qreal walk(const QString& text, const QFontMetricsF& metrics, Each each) {
    const qreal cell = digitWidth(metrics);
    qreal x = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by another unit is taken as a pair. A lone high surrogate at
        // the end of the text is one piece of length 1.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, length);
        const qreal advance = metrics.horizontalAdvance(piece);
        // Only single-unit characters can be digits here. QChar::isDigit also accepts decimal
        // digits of other scripts, which get the cell too.
        const bool digit = length == 1 && text.at(i).isDigit();
        // A digit is centred in its cell. With a cell of 8 and an advance of 5 for '1', it is
        // drawn at x + 1.5, and x then moves on by 8.
        each(piece, digit ? x + (cell - advance) / 2 : x);
        x += digit ? cell : advance;
        i += length;
    }
    return x;
}

} // namespace

qreal TabularDigits::width(const QString& text, const QFontMetricsF& metrics) {
    return walk(text, metrics, [](const QString&, qreal) {});
}

void TabularDigits::draw(QPainter& painter, const QRectF& bounds, Qt::Alignment alignment,
                         const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const qreal total = width(text, metrics);
    qreal left = bounds.left();
    // AlignRight takes precedence over AlignHCenter. Any other flag, including none, leaves the
    // text at the left edge.
    if (alignment & Qt::AlignRight) {
        left = bounds.right() - total;
    } else if (alignment & Qt::AlignHCenter) {
        left = bounds.left() + (bounds.width() - total) / 2;
    }
    // Centres the ascent-plus-descent box in the bounds. With a height of 20, an ascent of 12 and
    // a descent of 4, the baseline is top + 2 + 12 = top + 14.
    const qreal baseline = bounds.top() +
                           (bounds.height() - metrics.ascent() - metrics.descent()) / 2 +
                           metrics.ascent();
    walk(text, metrics, [&](const QString& piece, qreal x) {
        painter.drawText(QPointF(left + x, baseline), piece);
    });
}

} // namespace orlet
