/*
 * Scans forecast hours for weather hazards and returns the most severe one coming up. kinds()
 * checks one hour against fixed thresholds and formats each measure in the report's unit; detect()
 * applies it to the first four hours still inside the window and keeps one winner, by severity and
 * then by earliest start.
 */
#include "Weather/WeatherAlerts.h"

#include <algorithm>
#include <cmath>

namespace orlet {

namespace {

using Kind = WeatherAlert::Kind;

constexpr qint64 windowLead = 3600; // the hour in progress still counts
// Counted as hours are kept, not by clock time: the window is the first four listed hours after
// the cutoff.
constexpr std::size_t windowHours = 4;

// Halves away from zero, as std::round does; the cast is safe for any weather figure.
long long rounded(double value) {
    return std::llround(value);
}

QString degrees(double celsius, bool fahrenheit) {
    // For example 38 °C shown in Fahrenheit is 100.4, which reads "100°".
    const double shown = fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    return QString::number(rounded(shown)) + QStringLiteral("°");
}

bool contains(const std::vector<WeatherAlerts::Hazard>& found, Kind kind) {
    return std::any_of(found.begin(), found.end(),
                       [kind](const WeatherAlerts::Hazard& hazard) { return hazard.kind == kind; });
}

std::optional<Kind> kindOfCode(int code) {
    switch (code) {
    case 96:
    case 99:
        return Kind::hail;
    case 95:
        return Kind::thunderstorm;
    case 56:
    case 57:
    case 66:
    case 67:
        return Kind::freezingRain;
    case 75:
    case 86:
        return Kind::heavySnow;
    case 65:
    case 82:
        return Kind::heavyRain;
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<WeatherAlerts::Hazard> WeatherAlerts::kinds(const Hour& hour, bool fahrenheit) {
    std::vector<Hazard> found;
    // Kinds taken from the condition code carry no measure.
    if (const std::optional<Kind> kind = kindOfCode(hour.code)) {
        found.push_back({*kind, std::nullopt});
    }
    if (hour.gustKmh && *hour.gustKmh >= 70) {
        // Gusts of 80 km/h read "80 km/h", or 80 / 1.609 ≈ 49.7, shown as "50 mph".
        const QString speed = fahrenheit ? QString::number(rounded(*hour.gustKmh / 1.609)) + " mph"
                                         : QString::number(rounded(*hour.gustKmh)) + " km/h";
        found.push_back({Kind::wind, QStringLiteral("Gusts up to ") + speed});
    }
    // Rain the code already named heavy is not added again, so that hazard keeps no measure; 12 mm
    // gives "12 mm in an hour", or 12 / 25.4 ≈ "0.5 in in an hour".
    if (hour.precipitationMm && *hour.precipitationMm >= 10 && !contains(found, Kind::heavyRain)) {
        const QString amount =
            fahrenheit ? QString::asprintf("%.1f in in an hour", *hour.precipitationMm / 25.4)
                       : QString::number(rounded(*hour.precipitationMm)) + " mm in an hour";
        found.push_back({Kind::heavyRain, amount});
    }
    // Same rule for snow: 3 cm gives "3 cm in an hour", or 3 / 2.54 ≈ "1.2 in an hour".
    if (hour.snowfallCm && *hour.snowfallCm >= 2.5 && !contains(found, Kind::heavySnow)) {
        const QString amount = fahrenheit
                                   ? QString::asprintf("%.1f in an hour", *hour.snowfallCm / 2.54)
                                   : QString::asprintf("%.0f cm in an hour", *hour.snowfallCm);
        found.push_back({Kind::heavySnow, amount});
    }
    if (hour.temperatureC >= 38) {
        found.push_back({Kind::heat, degrees(hour.temperatureC, fahrenheit)});
    }
    if (hour.temperatureC <= -15) {
        found.push_back({Kind::cold, degrees(hour.temperatureC, fahrenheit)});
    }
    return found;
}

std::optional<WeatherAlert> WeatherAlerts::detect(const std::vector<Hour>& hours,
                                                  const QDateTime& now, bool fahrenheit) {
    const QDateTime earliest = now.addSecs(-windowLead);
    std::optional<WeatherAlert> best;
    std::size_t kept = 0;
    for (const Hour& hour : hours) {
        if (kept == windowHours) {
            break;
        }
        // With now at 14:30 the cutoff is 13:30: a 13:00 hour is skipped, while the 14:00 hour and
        // the three after it are kept.
        if (!(hour.time > earliest)) {
            continue;
        }
        ++kept;
        for (const Hazard& hazard : kinds(hour, fahrenheit)) {
            // A hazard in the hour under way starts now, not at that hour's start already past.
            const QDateTime start = std::max(now, hour.time);
            // Declaration order is severity order: a smaller kind is more severe.
            if (!best || hazard.kind < best->kind ||
                (hazard.kind == best->kind && start < best->start)) {
                best = WeatherAlert{hazard.kind, start, hazard.measure, std::nullopt};
            }
        }
    }
    return best;
}

} // namespace orlet
