#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

class QPainter;

namespace orlet {

// Text whose digits all take the width of the widest, so a changing number keeps its width
// whatever the font's own figures do.
class TabularDigits {
public:
    static qreal width(const QString& text, const QFontMetricsF& metrics);
    // Draws `text` with the painter's font and pen inside `bounds`, vertically centred,
    // aligned by `alignment` (left, right or centre).
    static void draw(QPainter& painter, const QRectF& bounds, Qt::Alignment alignment,
                     const QString& text);
};

} // namespace orlet
