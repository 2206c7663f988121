/*
 * Draws an alert kind's animated particles as pure functions of the time t. Each particle's values
 * come from r(i, k), with a separate seed k per property, and positions wrap with mod, so
 * particles cycle across the canvas forever. draw picks a mix of layers per kind and paints them
 * in order, later ones on top. Large fills (the lightning bolt, the sun's glow) go through
 * inBands, which clips the drawing to strips of a few device rows so each fill stays small. The
 * bolt, flash opacity and symbol pose are also used by the scene that hosts the canvas.
 */
#include "Weather/views/WeatherAlertCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orlet {

namespace {

using Kind = WeatherAlert::Kind;

// Always in [0, m), for times before the epoch too.
double mod(double a, double m) {
    // Unlike fmod, the result keeps the sign of m: mod(-1, 5) = -1 - 5 * floor(-0.2) = -1 + 5 = 4.
    return a - m * std::floor(a / m);
}

QColor rgba(double red, double green, double blue, double opacity) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(opacity));
}

QColor white(double opacity) {
    // The clamp keeps any computed opacity inside the range QColor accepts.
    return rgba(1, 1, 1, std::clamp(opacity, 0.0, 1.0));
}

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
}

QPen buttPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// One stroke per streak: Qt's raster engine hands a batch of many spans to its thread pool,
// which costs more than drawing a few short lines.
// A long wavy line in short pieces, for the same reason as the rain: one stroke across the
// canvas is a batch of spans big enough for Qt's thread pool. The pieces share their ends.
template <std::size_t N>
void polylineInPieces(QPainter& painter, const std::array<QPointF, N>& points) {
    // Each drawPolyline gets up to five points, and the next piece starts on the previous piece's
    // last point: for N = 11 the pieces are points 0–4, 4–8 and 8–10.
    constexpr std::size_t piece = 4; // segments
    // The loop stops once a single point is left, so no one-point polyline is drawn.
    for (std::size_t start = 0; start + 1 < N; start += piece) {
        const std::size_t count = std::min(piece + 1, N - start);
        painter.drawPolyline(points.data() + start, static_cast<int>(count));
    }
}

void rain(QPainter& painter, int count, const QColor& color, double w, double h, double t) {
    painter.setPen(roundPen(color, 1.2));
    for (int i = 0; i < count; ++i) {
        const double length = 7 + 7 * WeatherAlertCanvas::r(i, 2);
        const double speed = 150 + 90 * WeatherAlertCanvas::r(i, 1);
        // The wrap span is longer than the canvas by the streak's length plus 10, and y is shifted
        // up by the length. A streak therefore enters fully above the top and leaves fully below
        // the bottom. Example: h = 100 and length = 10 give span 120 and y in [-10, 110).
        const double span = h + length + 10;
        const double y = mod(t * speed + WeatherAlertCanvas::r(i, 3) * span, span) - length;
        // x slides left by 0.22 per unit of fall, the same slope the streak is drawn with. The
        // extra 30 in width lets streaks drift in from beyond the right edge.
        const double x = (w + 30) * WeatherAlertCanvas::r(i, 4) - 0.22 * y;
        painter.drawLine(QLineF(x, y, x - 0.22 * length, y + length));
    }
}

void hail(QPainter& painter, int count, double w, double h, double t) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.9));
    for (int i = 0; i < count; ++i) {
        // Positions come from the public hailstone function, so anything else that asks for stone
        // i at t gets the same disc.
        const WeatherAlertCanvas::Disc stone = WeatherAlertCanvas::hailstone(i, t, QSizeF(w, h));
        painter.drawEllipse(stone.centre, stone.radius, stone.radius);
    }
}

void lightning(QPainter& painter, double w, double h, double t) {
    const std::optional<QPolygonF> points = WeatherAlertCanvas::bolt(t, QSizeF(w, h));
    // Between flashes there is no bolt and nothing is drawn.
    if (!points) {
        return;
    }
    painter.setBrush(Qt::NoBrush);
    // The 3-point padding covers half of the 5-wide pen, so the band clip does not cut off the
    // bolt's edges.
    const QRectF area = points->boundingRect().adjusted(-3, -3, 3, 3);
    WeatherAlertCanvas::inBands(painter, area, [&] {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(*points);
        // The wide, pale pass goes over the white core and gives it a coloured halo.
        painter.setPen(QPen(rgba(1, 0.9, 0.5, 0.6), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(*points);
    });
}

void glints(QPainter& painter, int count, double w, double h, double t) {
    for (int i = 0; i < count; ++i) {
        // Each glint's sine has its own phase (1.7 * i) and speed (2 to 4 radians a second), so
        // the glints twinkle out of step. twinkle maps the sine to [0, 1].
        const double g = std::sin(1.7 * i + t * (2 + 2 * WeatherAlertCanvas::r(i, 29)));
        const QPointF c(w * WeatherAlertCanvas::r(i, 30), h * WeatherAlertCanvas::r(i, 31));
        const double twinkle = 0.5 + 0.5 * g;
        const double arm = 1.5 + 2 * twinkle;
        painter.setPen(roundPen(white(0.3 + 0.6 * twinkle), 1));
        const std::array<QLineF, 2> plus{QLineF(c.x() - arm, c.y(), c.x() + arm, c.y()),
                                         QLineF(c.x(), c.y() - arm, c.x(), c.y() + arm)};
        painter.drawLines(plus.data(), static_cast<int>(plus.size()));
    }
}

void snow(QPainter& painter, int count, double w, double h, double t) {
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double speed = 14 + 22 * WeatherAlertCanvas::r(i, 15);
        // Flakes wrap over h + 8 and are drawn 4 higher, so they appear above the top edge and
        // vanish below the bottom.
        const double y = mod((h + 8) * WeatherAlertCanvas::r(i, 16) + t * speed, h + 8);
        const double x = w * WeatherAlertCanvas::r(i, 17) +
                         6 * std::sin(t * (WeatherAlertCanvas::r(i, 18) + 0.8) + i);
        const double radius = 1.2 + 1.8 * WeatherAlertCanvas::r(i, 19);
        painter.setBrush(white(0.55 + 0.4 * WeatherAlertCanvas::r(i, 20)));
        painter.drawEllipse(QPointF(x, y - 4), radius, radius);
    }
}

void splashes(QPainter& painter, int count, double w, double h, double t) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const double period = 0.9 + 0.6 * WeatherAlertCanvas::r(i, 5);
        // age repeats over each splash's own period. The ring grows from radius 2 to 9 while its
        // opacity fades from 0.5 to 0, so a reset is invisible. The ring is flattened to 0.6 of
        // its width and sits 6 points above the bottom.
        const double age = mod(t + period * WeatherAlertCanvas::r(i, 6), period);
        const double radius = 2 + 7 * age / period;
        const double x = w * WeatherAlertCanvas::r(i, 7);
        painter.setPen(buttPen(white(0.5 * (1 - age / period)), 1));
        painter.drawEllipse(QRectF(x - radius, h - 6 - 0.3 * radius, 2 * radius, 0.6 * radius));
    }
}

void gusts(QPainter& painter, int count, double w, double h, double t) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const double length = 26 + 30 * WeatherAlertCanvas::r(i, 22);
        const double span = w + 2 * length;
        const double speed = 70 + 70 * WeatherAlertCanvas::r(i, 21);
        // head wraps over the width plus two gust lengths, so a gust enters and leaves the canvas
        // whole.
        const double head = mod(t * speed + WeatherAlertCanvas::r(i, 23) * span, span);
        const double base = 8 + (h - 16) * WeatherAlertCanvas::r(i, 24);
        std::array<QPointF, 11> points;
        for (std::size_t j = 0; j < points.size(); ++j) {
            // The 11 points run from head - length to head in tenths of the length, giving 10
            // segments.
            const double x = head - length + length * static_cast<double>(j) / 10;
            points[j] = QPointF(x, base + 3 * std::sin(3 * t + x / 14 + i));
        }
        painter.setPen(roundPen(white(0.25 + 0.3 * WeatherAlertCanvas::r(i, 25)), 1.4));
        polylineInPieces(painter, points);
    }
}

void leaves(QPainter& painter, int count, double w, double h, double t) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(0.6, 0.85, 0.4, 0.85));
    for (int i = 0; i < count; ++i) {
        // Leaves wrap over w + 20 and shift left by 10, so they enter and leave 10 points beyond
        // the edges.
        const double x = mod((w + 20) * WeatherAlertCanvas::r(i, 27) +
                                 t * (90 + 40 * WeatherAlertCanvas::r(i, 26)),
                             w + 20) -
                         10;
        const double y = h * (0.3 + 0.5 * WeatherAlertCanvas::r(i, 28)) + 6 * std::sin(4 * t + i);
        painter.save();
        painter.translate(x, y);
        // rotate takes degrees, so the spin angle 5t + i (in radians) is converted.
        painter.rotate((5 * t + i) * 180 / std::numbers::pi);
        painter.drawEllipse(QRectF(-3, -1.5, 6, 3));
        painter.restore();
    }
}

void sunGlow(QPainter& painter, double w, double h, double t) {
    const double pulse = 0.5 + 0.5 * std::sin(2.4 * t);
    // The radius pulses between 0.42 and 0.48 of the canvas's shorter side.
    const double radius = std::min(w, h) * (0.42 + 0.06 * pulse);
    const QPointF centre(w / 2, h / 2);
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, rgba(1, 0.85, 0.4, 0.55));
    // Fading the same colour out keeps the edge from greying on its way to clear.
    glow.setColorAt(1, rgba(1, 0.85, 0.4, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The glow disc is drawn inside its bounding square, band by band.
    WeatherAlertCanvas::inBands(
        painter, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
        [&] { painter.drawEllipse(centre, radius, radius); });
}

void shimmer(QPainter& painter, int count, double w, double h, double t) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        // The five lines are a fifth of a cycle apart, and a cycle lasts 2.4 seconds. Each line
        // rises from the bottom to 0.1 of the height.
        const double phase = mod(t / 2.4 + i / 5.0, 1);
        const double y = h * (1 - 0.9 * phase);
        std::array<QPointF, 21> points;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const double x = w * static_cast<double>(j) / 20;
            points[j] = QPointF(x, y + 2 * std::sin(5 * t + x / 9 + i));
        }
        // sin(pi * phase) is 0 at both ends of the cycle, so a line fades in and out and its jump
        // back to the bottom is not seen.
        painter.setPen(buttPen(white(0.22 * std::sin(std::numbers::pi * phase)), 1.2));
        polylineInPieces(painter, points);
    }
}

// Device rows per band: with the two or three spans an antialiased edge gives a row, well under
// the 96 spans from which Qt shares the work out.
constexpr int bandRows = 24;

} // namespace

void WeatherAlertCanvas::inBands(QPainter& painter, const QRectF& area,
                                 const std::function<void()>& draw) {
    const QTransform transform = painter.transform();
    // The area is mapped to device pixels, so the bands are rows of the device. Example: if it
    // maps to rows 10 to 60, the bands start at rows 10, 34 and 58, giving three draws.
    const QRect device = transform.mapRect(area).toAlignedRect();
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        painter.save();
        // Resetting the transform sets the clip in device pixels. IntersectClip keeps any clip
        // already active, and restore removes this band's clip before the next band.
        painter.resetTransform();
        painter.setClipRect(QRect(device.left(), y, device.width(), bandRows), Qt::IntersectClip);
        painter.setTransform(transform);
        draw();
        painter.restore();
    }
}

double WeatherAlertCanvas::r(double i, double k) {
    const double v = std::sin(12.9898 * i + 78.233 * k) * 43758.5453;
    // Subtracting the floor keeps only the fractional part, so the result lies in [0, 1) even for
    // negative v. The same (i, k) always gives the same value.
    return v - std::floor(v);
}

WeatherAlertCanvas::Disc WeatherAlertCanvas::hailstone(int i, double t, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    const double speed = 120 + 60 * r(i, 8);
    // A stone falls over h + 10 at a speed of 120 to 180.
    double y = mod((h + 10) * r(i, 9) + t * speed, h + 10);
    const double floor = h - 5;
    if (y > floor) {
        // Past the floor line at h - 5, the overshoot is reflected upward at 1.6 times its size.
        // Example: h = 100 gives a floor of 95, so y = 100 becomes 95 - 8 = 87.
        y = floor - 1.6 * (y - floor);
    }
    return {QPointF(w * r(i, 10), y), 1.6 + 1.4 * r(i, 11)};
}

double WeatherAlertCanvas::flashOpacity(double t) {
    // Each 3.4-second period has a double flash: 0.55 for its first 0.07 s, then 0.35 from 0.14 s
    // to 0.2 s, and 0 otherwise.
    const double u = mod(t, flashPeriod);
    if (u < 0.07) {
        return 0.55;
    }
    if (u > 0.14 && u < 0.2) {
        return 0.35;
    }
    return 0;
}

std::optional<QPolygonF> WeatherAlertCanvas::bolt(double t, QSizeF size) {
    if (flashOpacity(t) == 0) {
        return std::nullopt;
    }
    const double w = size.width();
    const double h = size.height();
    // n is the period's number. Both flashes of a period seed the same bolt, and the next period
    // gives a new one.
    const double n = std::trunc(t / flashPeriod);
    // The bolt starts at the top edge, within the middle half of the width.
    double x = w * (0.25 + 0.5 * r(n, 12));
    double y = 0;
    QPolygonF points{QPointF(x, y)};
    while (y < 0.85 * h) {
        // Each step falls 8 to 16 points and moves up to 8 points sideways. The seed adds
        // floor(y), so every step differs. The last step may pass 0.85 of the height.
        y += 8 + 8 * r(n + std::floor(y), 13);
        x += 16 * (r(n + std::floor(y), 14) - 0.5);
        points.append(QPointF(x, y));
    }
    return points;
}

bool WeatherAlertCanvas::flashes(WeatherAlert::Kind kind) {
    return kind == Kind::hail || kind == Kind::thunderstorm;
}

WeatherAlertCanvas::Pose WeatherAlertCanvas::symbolPose(WeatherAlert::Kind kind, double t) {
    // Wind sways the symbol by up to ±6 degrees, and heat scales it between 0.94 and 1.06. Every
    // kind bobs by ±2.5 points.
    return {kind == Kind::wind ? std::sin(2.2 * t) * 6 : 0, std::sin(1.6 * t) * 2.5,
            kind == Kind::heat ? 1 + 0.06 * std::sin(2.4 * t) : 1};
}

void WeatherAlertCanvas::draw(QPainter& painter, WeatherAlert::Kind kind, QSizeF size, double t) {
    const double w = size.width();
    const double h = size.height();
    // Within each kind, layers are drawn in order, so lightning lands on top of the rain and hail.
    switch (kind) {
    case Kind::hail:
        rain(painter, 18, white(0.4), w, h, t);
        hail(painter, 12, w, h, t);
        lightning(painter, w, h, t);
        break;
    case Kind::thunderstorm:
        rain(painter, 30, white(0.5), w, h, t);
        lightning(painter, w, h, t);
        break;
    case Kind::freezingRain:
        rain(painter, 24, rgba(0.7, 0.95, 1.0, 0.6), w, h, t);
        glints(painter, 10, w, h, t);
        break;
    case Kind::wind:
        gusts(painter, 9, w, h, t);
        leaves(painter, 3, w, h, t);
        break;
    case Kind::heavySnow:
        snow(painter, 34, w, h, t);
        break;
    case Kind::heavyRain:
        rain(painter, 42, rgba(0.7, 0.85, 1.0, 0.55), w, h, t);
        splashes(painter, 6, w, h, t);
        break;
    case Kind::heat:
        sunGlow(painter, w, h, t);
        shimmer(painter, 5, w, h, t);
        break;
    case Kind::cold:
        glints(painter, 18, w, h, t);
        snow(painter, 10, w, h, t);
        break;
    }
}

} // namespace orlet
