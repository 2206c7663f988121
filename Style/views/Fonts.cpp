/*
 * Builds fonts whose given size is a logical pixel size, converted to Qt points through the
 * primary screen's logical DPI, and works out how far a one-line text may shrink to fit.
 */
#include "Style/views/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace orlet {

namespace {

// Qt keeps fractional sizes in points only; a point is 1/72 inch at the screen's logical DPI.
qreal pointsFor(qreal pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
    // At 96 DPI, 12 logical pixels become 9 points; at 144 DPI, 6.
    return pixels * 72 / dpi;
}

} // namespace

QFont Fonts::system(qreal points, int weight) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointsFor(points));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont Fonts::monospacedDigits(qreal points, int weight) {
    QFont font = system(points, weight);
    if (!hasTabularDigits(font)) {
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    return font;
}

bool Fonts::hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero) {
            return false;
        }
    }
    return true;
}

QFont Fonts::family(const QString& family, qreal points, int weight) {
    QFont font(family);
    font.setPointSizeF(pointsFor(points));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

double Fonts::fitScale(double available, double natural, double minimum) {
    // A NaN minimum allows no shrinking; any other minimum is held within 0…1.
    const double lowest = std::isnan(minimum) ? 1.0 : std::clamp(minimum, 0.0, 1.0);
    // Written as !(>) so that a NaN natural or available width also counts as fitting.
    if (!(natural > available)) {
        return 1; // fits
    }
    if (!(available > 0)) {
        return lowest;
    }
    // 80 available for 100 natural with minimum 0.9 gives 0.9, not 0.8.
    return std::clamp(available / natural, lowest, 1.0);
}

} // namespace orlet
