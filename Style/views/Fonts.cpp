#include "Style/views/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace orlet {

namespace {

// Qt keeps fractional sizes in points only; a point is 1/72 inch at the screen's logical DPI.
qreal pointsFor(qreal pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
    return pixels * 72 / dpi;
}

} // namespace

QFont Fonts::system(qreal points, int weight) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointsFor(points));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont Fonts::family(const QString& family, qreal points, int weight) {
    QFont font(family);
    font.setPointSizeF(pointsFor(points));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace orlet
