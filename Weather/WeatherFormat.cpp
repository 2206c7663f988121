/*
 * Builds the weather tab's strings from the report's raw values: temperatures, hour labels that
 * follow the locale's clock, rain chance, wind and the sunrise or sunset item. The locale's short
 * time pattern drives both hourLabel() and uses12HourClock(). sun() and nextSunChange() test the
 * same conditions, so the time nextSunChange() returns is the moment sun() starts giving a
 * different item.
 */
#include "Weather/WeatherFormat.h"

#include <cmath>

namespace orlet {

QString WeatherFormat::degrees(double value) {
    // std::round takes halves away from zero; -0.4 becomes 0, never "-0".
    const long long whole = std::llround(value);
    return QString::number(whole) + QStringLiteral("\u00B0");
}

bool WeatherFormat::uses12HourClock(const QLocale& locale) {
    // The locale's own short time pattern says which clock it reads; "AP", "ap", "A" and "a"
    // all mark the half of the day.
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // Text between single quotes is literal, so an "a" inside quoted words does not count; "h:mm
    // AP" gives true, "HH:mm" false.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
            return true;
        }
    }
    return false;
}

QString WeatherFormat::hourLabel(const QDateTime& date, const QLocale& locale,
                                 const QTimeZone& timeZone) {
    const QTime time = date.toTimeZone(timeZone).time();
    if (uses12HourClock(locale)) {
        // The hour alone, its marker where the locale puts it: "3PM", "오후 3".
        const QString pattern = locale.timeFormat(QLocale::ShortFormat);
        // The marker leads when the first h comes after the first a: "AP h:mm" has a at 0 and h at
        // 3, so the label uses "AP h".
        const bool markerFirst = pattern.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive) >
                                 pattern.indexOf(QLatin1Char('a'), 0, Qt::CaseInsensitive);
        return locale.toString(QTime(time.hour(), 0),
                               markerFirst ? QStringLiteral("AP h") : QStringLiteral("hAP"));
    }
    // Hours and minutes with the locale's separator, two-digit hours: "15:00", "09.30".
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("HH"))) {
        // Widens single-digit hours: "H:mm" becomes "HH:mm", so 9:30 reads "09:30"; a pattern with
        // "HH" already is left as it is.
        pattern.replace(QLatin1Char('H'), QLatin1String("HH"));
    }
    return locale.toString(QTime(time.hour(), time.minute()), pattern);
}

QString WeatherFormat::precipitation(std::optional<int> chance) {
    // 19, or no chance at all, gives the blank; 20 gives "20%".
    if (chance && *chance >= 20) {
        return QString::number(*chance) + QLatin1Char('%');
    }
    return QStringLiteral(" ");
}

QString WeatherFormat::highLow(double high, double low) {
    return QStringLiteral("H ") + degrees(high) + QStringLiteral("  L ") + degrees(low);
}

QString WeatherFormat::feelsLike(double value) {
    return QStringLiteral("Feels ") + degrees(value);
}

std::optional<QString> WeatherFormat::wind(std::optional<double> speed, bool fahrenheit) {
    if (!speed) {
        return std::nullopt;
    }
    // 12.5 rounds to "13 km/h"; only the unit's label follows the report's setting, and no
    // conversion happens here.
    return QString::number(std::llround(*speed)) +
           (fahrenheit ? QStringLiteral(" mph") : QStringLiteral(" km/h"));
}

std::optional<WeatherFormat::SunItem> WeatherFormat::sun(const WeatherReport& report,
                                                         const QDateTime& now,
                                                         const QLocale& locale,
                                                         const QTimeZone& timeZone) {
    // With both times known: before sunrise it shows sunrise, from sunrise until sunset it shows
    // sunset, and from sunset on nothing.
    if (!report.sunrise || !report.sunset || now >= *report.sunset) {
        return std::nullopt;
    }
    const bool beforeSunrise = now < *report.sunrise;
    const QDateTime& when = beforeSunrise ? *report.sunrise : *report.sunset;
    return SunItem{beforeSunrise ? QStringLiteral("sunrise.fill") : QStringLiteral("sunset.fill"),
                   locale.toString(when.toTimeZone(timeZone).time(), QLocale::ShortFormat)};
}

std::optional<QDateTime> WeatherFormat::nextSunChange(const WeatherReport& report,
                                                      const QDateTime& now) {
    if (!report.sunrise || !report.sunset || now >= *report.sunset) {
        return std::nullopt;
    }
    return now < *report.sunrise ? *report.sunrise : *report.sunset;
}

} // namespace orlet
