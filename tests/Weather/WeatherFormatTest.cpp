/*
 * Table-driven checks of the WeatherFormat text helpers. They cover rounding of degrees, hour
 * labels by locale and zone, and precipitation chances. They also cover the high/low, feels-like
 * and wind lines, and the sunrise or sunset item with the moment of the next change. All times
 * fall on one UTC day, so each expectation depends only on the locale and zone passed in.
 */
#include "Weather/WeatherFormat.h"

#include "QtTestSupport.h"
#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

// The date is fixed in UTC; each HourLabel case's own zone, not this one, decides the hour shown.
QDateTime utc(int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), QTimeZone::utc());
}

struct DegreesCase {
    const char* sentence;
    double value;
    const char* text;
};

class Degrees : public testing::TestWithParam<DegreesCase> {};

// Worked: 21.5 gives 22 and -2.5 gives -3, as halves move away from zero. -0.4 rounds to zero and
// prints with no minus sign. degrees converts no units, so 98.6 simply prints 99°.
TEST_P(Degrees, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(WeatherFormat::degrees(GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Degrees,
    testing::Values(DegreesCase{"a fraction below a half rounds down", 21.4, "21°"},
                    DegreesCase{"a half rounds up", 21.5, "22°"},
                    DegreesCase{"a negative half rounds away from zero", -2.5, "-3°"},
                    DegreesCase{"just below zero is zero without a sign", -0.4, "0°"},
                    DegreesCase{"Fahrenheit stays as given", 98.6, "99°"}),
    test::SentenceName());

struct HourCase {
    const char* sentence;
    const char* locale;
    const char* zone;
    QDateTime time;
    const char* label;
};

class HourLabel : public testing::TestWithParam<HourCase> {};

// Locale and zone come as strings to keep the table compact. The zone shifts the instant before
// the locale formats it.
TEST_P(HourLabel, FollowsTheLocalesClock) {
    const HourCase& c = GetParam();
    EXPECT_EQ(WeatherFormat::hourLabel(c.time, QLocale(QString::fromUtf8(c.locale)),
                                       QTimeZone(QByteArray(c.zone))),
              QString::fromUtf8(c.label));
}

// 14:00 UTC is 15:00 in Berlin in March and 19:30 in Kolkata at UTC+5:30. The US English labels
// drop the minutes and the space before AM or PM.
INSTANTIATE_TEST_SUITE_P(
    Table, HourLabel,
    testing::Values(
        HourCase{"US English reads 3PM", "en_US", "UTC", utc(15), "3PM"},
        HourCase{"US English midnight is 12AM", "en_US", "UTC", utc(0), "12AM"},
        HourCase{"US English noon is 12PM", "en_US", "UTC", utc(12), "12PM"},
        HourCase{"German reads 15 00", "de_DE", "UTC", utc(15), "15:00"},
        HourCase{"British English reads the 24 hour clock", "en_GB", "UTC", utc(9), "09:00"},
        HourCase{"the hour is shown in the given zone", "de_DE", "Europe/Berlin", utc(14), "15:00"},
        HourCase{"a zone half an hour off keeps its minutes", "de_DE", "Asia/Kolkata", utc(14),
                 "19:30"},
        HourCase{"Korean puts the marker first", "ko_KR", "UTC", utc(15), "오후 3"}),
    test::SentenceName());

// Chances under 20, and a missing chance, give a single space rather than an empty string. -1 in a
// failure message marks the missing case.
TEST(WeatherFormat, PrecipitationShowsFromTwentyPercentAndKeepsTheCellsAligned) {
    const std::vector<std::pair<std::optional<int>, QString>> table{
        {std::nullopt, " "}, {0, " "}, {15, " "}, {19, " "}, {20, "20%"}, {100, "100%"}};
    for (const auto& [chance, text] : table) {
        EXPECT_EQ(WeatherFormat::precipitation(chance), text) << (chance ? *chance : -1);
    }
}

TEST(WeatherFormat, DetailTexts) {
    // 13.1 and -0.7 round to 13 and -1, separated by two spaces. wind rounds the value as given in
    // the unit chosen by the flag, so 8.5 reads 9 mph. No wind yields no text.
    EXPECT_EQ(WeatherFormat::highLow(13.1, -0.7), QString::fromUtf8("H 13°  L -1°"));
    EXPECT_EQ(WeatherFormat::feelsLike(9.1), QString::fromUtf8("Feels 9°"));
    EXPECT_EQ(WeatherFormat::wind(14.3, false), QStringLiteral("14 km/h"));
    EXPECT_EQ(WeatherFormat::wind(8.5, true), QStringLiteral("9 mph"));
    EXPECT_EQ(WeatherFormat::wind(std::nullopt, false), std::nullopt);
}

struct SunCase {
    const char* sentence;
    QDateTime now;
    std::optional<WeatherFormat::SunItem> item;
    std::optional<QDateTime> next;
};

class Sun : public testing::TestWithParam<SunCase> {};

// The report holds only sunrise 06:12 and sunset 17:01 UTC. German formatting in UTC makes the
// times read on the 24-hour clock.
TEST_P(Sun, ShowsWhatComesNextUntilSunset) {
    WeatherReport report;
    report.sunrise = utc(6, 12);
    report.sunset = utc(17, 1);
    const QLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(WeatherFormat::sun(report, GetParam().now, german, QTimeZone::utc()),
              GetParam().item);
    EXPECT_EQ(WeatherFormat::nextSunChange(report, GetParam().now), GetParam().next);
}

// At exactly sunrise the item already shows sunset, and at exactly sunset both the item and the
// next change are gone. Each boundary belongs to the later phase.
INSTANTIATE_TEST_SUITE_P(
    Table, Sun,
    testing::Values(SunCase{"before sunrise the sunrise time", utc(5),
                            WeatherFormat::SunItem{"sunrise.fill", "06:12"}, utc(6, 12)},
                    SunCase{"at sunrise the sunset time", utc(6, 12),
                            WeatherFormat::SunItem{"sunset.fill", "17:01"}, utc(17, 1)},
                    SunCase{"in the afternoon the sunset time", utc(15),
                            WeatherFormat::SunItem{"sunset.fill", "17:01"}, utc(17, 1)},
                    SunCase{"after sunset nothing", utc(17, 1), std::nullopt, std::nullopt}),
    test::SentenceName());

// Each time is tried alone; with either one missing no item is shown, even before sunrise.
TEST(WeatherFormat, NoSunItemWithoutBothTimes) {
    WeatherReport report;
    report.sunset = utc(17, 1);
    EXPECT_EQ(WeatherFormat::sun(report, utc(5), QLocale::c(), QTimeZone::utc()), std::nullopt);
    report.sunset.reset();
    report.sunrise = utc(6, 12);
    EXPECT_EQ(WeatherFormat::sun(report, utc(5), QLocale::c(), QTimeZone::utc()), std::nullopt);
}

} // namespace
} // namespace orlet
