#pragma once

#include "Weather/WeatherReport.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace orlet {

// The texts of the weather tab, from the report's raw values.
class WeatherFormat {
public:
    // The sunrise or sunset item of the details row.
    struct SunItem {
        QString symbol; ///< "sunrise.fill" or "sunset.fill"
        QString text;   ///< the time in the locale's short style
        bool operator==(const SunItem&) const = default;
    };

    // Rounded to a whole number, halves away from zero: "21°", "-3°".
    static QString degrees(double value);
    // "3PM" where the locale's clock has 12 hours, else "15:00".
    static QString hourLabel(const QDateTime& date, const QLocale& locale,
                             const QTimeZone& timeZone);
    // Whether the locale writes times with a 12-hour clock.
    static bool uses12HourClock(const QLocale& locale);
    // "40%" from 20 % up; a single space otherwise, so the cells stay aligned.
    static QString precipitation(std::optional<int> chance);
    static QString highLow(double high, double low); ///< "H 21°  L 12°"
    static QString feelsLike(double value);          ///< "Feels 19°"
    // "12 km/h", or "12 mph" for a Fahrenheit report; none when the speed is unknown.
    static std::optional<QString> wind(std::optional<double> speed, bool fahrenheit);
    // Sunrise while it is still ahead, else sunset until the sun has set; none without both.
    static std::optional<SunItem> sun(const WeatherReport& report, const QDateTime& now,
                                      const QLocale& locale, const QTimeZone& timeZone);
    // When the sun item next changes: the coming sunrise or sunset, none after sunset.
    static std::optional<QDateTime> nextSunChange(const WeatherReport& report,
                                                  const QDateTime& now);
};

} // namespace orlet
