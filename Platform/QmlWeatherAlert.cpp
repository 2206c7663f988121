/*
 * Converts weather alert kinds between the core enumeration and the one the views read.
 */
#include "Platform/QmlWeatherAlert.h"

namespace orlet {

QmlWeatherAlert::Kind toQml(WeatherAlert::Kind kind) {
    switch (kind) {
    case WeatherAlert::Kind::hail:
        return QmlWeatherAlert::Kind::Hail;
    case WeatherAlert::Kind::thunderstorm:
        return QmlWeatherAlert::Kind::Thunderstorm;
    case WeatherAlert::Kind::freezingRain:
        return QmlWeatherAlert::Kind::FreezingRain;
    case WeatherAlert::Kind::wind:
        return QmlWeatherAlert::Kind::Wind;
    case WeatherAlert::Kind::heavySnow:
        return QmlWeatherAlert::Kind::HeavySnow;
    case WeatherAlert::Kind::heavyRain:
        return QmlWeatherAlert::Kind::HeavyRain;
    case WeatherAlert::Kind::heat:
        return QmlWeatherAlert::Kind::Heat;
    case WeatherAlert::Kind::cold:
        return QmlWeatherAlert::Kind::Cold;
    }
    // Reached only by a value outside the enumerators.
    return QmlWeatherAlert::Kind::Hail;
}

std::optional<WeatherAlert::Kind> fromQml(QmlWeatherAlert::Kind kind) {
    // Inverts toQml by trying each kind in WeatherAlert::allKinds, so a number from a view that no
    // listed kind maps to reads as none.
    for (const WeatherAlert::Kind candidate : WeatherAlert::allKinds) {
        if (toQml(candidate) == kind) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace orlet
