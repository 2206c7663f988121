/*
 * Maps each weather alert kind to its card colours. A table holds one row per kind, indexed by the
 * kind's value, and each row is turned into QColors on request. The QML overloads first convert
 * the QML kind. A number that names no kind is logged and gets the first row. accent, gradientTop
 * and gradientBottom each build the whole look and keep one colour of it.
 */
#include "Weather/views/WeatherAlertStyle.h"

#include "Platform/Log.h"

#include <array>

namespace orlet {

namespace {

// Components run from 0 to 1, as QColor::fromRgbF takes them.
struct Rgb {
    float red;
    float green;
    float blue;

    QColor color() const { return QColor::fromRgbF(red, green, blue); }
};

struct Row {
    Rgb accent;
    Rgb top;
    Rgb bottom;
};

// One row per kind, in declaration order (most severe first); sRGB at full opacity.
constexpr std::array<Row, WeatherAlert::allKinds.size()> rows{{
    {{1.0f, 0.82f, 0.3f}, {0.16f, 0.12f, 0.32f}, {0.36f, 0.22f, 0.5f}},   // hail
    {{1.0f, 0.82f, 0.3f}, {0.16f, 0.12f, 0.32f}, {0.36f, 0.22f, 0.5f}},   // thunderstorm
    {{0.6f, 0.9f, 1.0f}, {0.12f, 0.22f, 0.36f}, {0.3f, 0.55f, 0.7f}},     // freezing rain
    {{0.5f, 0.95f, 0.85f}, {0.1f, 0.26f, 0.3f}, {0.3f, 0.42f, 0.48f}},    // wind
    {{0.85f, 0.92f, 1.0f}, {0.25f, 0.32f, 0.48f}, {0.55f, 0.65f, 0.82f}}, // heavy snow
    {{0.45f, 0.7f, 1.0f}, {0.06f, 0.14f, 0.34f}, {0.18f, 0.36f, 0.66f}},  // heavy rain
    {{1.0f, 0.55f, 0.25f}, {0.55f, 0.12f, 0.08f}, {0.95f, 0.5f, 0.12f}},  // heat
    {{0.6f, 0.9f, 1.0f}, {0.05f, 0.12f, 0.3f}, {0.2f, 0.5f, 0.75f}},      // cold
}};

} // namespace

WeatherAlertStyle::Look WeatherAlertStyle::of(WeatherAlert::Kind kind) {
    // The kind must be one of allKinds: the table is read by the kind's value, so its rows must
    // stay in the kinds' declaration order.
    const Row& row = rows[static_cast<std::size_t>(kind)];
    return {row.accent.color(), row.top.color(), row.bottom.color()};
}

WeatherAlertStyle::Look WeatherAlertStyle::of(QmlWeatherAlert::Kind kind) {
    if (const std::optional<WeatherAlert::Kind> known = fromQml(kind)) {
        return of(*known);
    }
    qCWarning(logApp) << "A weather alert's style was asked for kind" << static_cast<int>(kind)
                      << ", which names no kind; using the hail colours";
    return of(WeatherAlert::allKinds.front());
}

QColor WeatherAlertStyle::accent(QmlWeatherAlert::Kind kind) {
    return of(kind).accent;
}

QColor WeatherAlertStyle::gradientTop(QmlWeatherAlert::Kind kind) {
    return of(kind).top;
}

QColor WeatherAlertStyle::gradientBottom(QmlWeatherAlert::Kind kind) {
    return of(kind).bottom;
}

} // namespace orlet
