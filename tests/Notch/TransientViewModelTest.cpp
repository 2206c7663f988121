/*
 * Tests TransientViewModel with no view. Each test builds it on a ManualClock with US English
 * times and Berlin days, sets a TransientActivity, and reads the properties the view binds to. The
 * tables check the kind, identity, symbol, text, colours and level for each activity kind, and how
 * a weather alert's start is phrased. Further tests cover the notice and weather card fields and
 * the weather scene's start time. Others cover icon lookup through the environment's hasIcon and
 * the change signals each set() emits.
 */
#include "Notch/TransientViewModel.h"

#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "Style/StatColor.h"
#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using Kind = TransientViewModel::Kind;
using LevelKind = TransientActivity::LevelKind;
using Tone = TransientActivity::Tone;

// Times written as in US English, days counted in Berlin.
TransientViewModel::Environment inBerlin(const Clock& clock) {
    // The icon check is left empty; the icon test shows that, with no check, every application
    // counts as having an icon.
    return {
        clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Europe/Berlin"), {}};
}

QColor white(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// One expected drawing: the symbol and text with their colours, and the bar's level.
struct DrawnCase {
    const char* sentence;
    TransientActivity activity;
    Kind kind;
    const char* identity;
    const char* symbol;
    QColor symbolColor;
    const char* text;
    QColor textColor;
    double level; ///< -1: no bar
};

class TransientDrawn : public testing::TestWithParam<DrawnCase> {};

TEST_P(TransientDrawn, AsTheViewShowsIt) {
    const DrawnCase& c = GetParam();
    ManualClock clock;
    TransientViewModel model(inBerlin(clock));
    model.set(c.activity);
    EXPECT_EQ(model.kind(), c.kind);
    EXPECT_EQ(model.identity(), QString::fromUtf8(c.identity));
    EXPECT_EQ(model.symbol(), QString::fromUtf8(c.symbol));
    EXPECT_EQ(model.symbolColor(), c.symbolColor);
    EXPECT_EQ(model.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(model.textColor(), c.textColor);
    EXPECT_EQ(model.hasLevel(), c.level >= 0);
    // A level of -1 means hasLevel is false and level() reads 0, hence the max with 0.
    EXPECT_EQ(model.level(), std::max(c.level, 0.0));
}

// Earbuds with left and right levels only; the other two fields are unset.
HeadphoneBattery buds(const char* name, std::optional<int> left, std::optional<int> right) {
    return HeadphoneBattery{name, left, right, std::nullopt, std::nullopt};
}

// Volume at 0 and at 0.33, 0.34 and 0.67 shows the slashed speaker and waves 1, 2 and 3, and
// brightness below 0.4 shows the small sun. Muting gives "Off" and level 0. Muted volume shows the
// slashed speaker, while muted brightness keeps the sun its level picks. A bud at 20% is bad and
// 21% is not. "airpods" matches in any case, but "Pods of Air" does not. Notices have no leading
// symbol.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransientDrawn,
    testing::Values(
        DrawnCase{"a silent but unmuted volume shows the slashed speaker and 0%",
                  TransientActivity::level(LevelKind::volume, 0, false), Kind::Level,
                  "level-volume", "speaker.slash.fill", Qt::white, "0%", white(0.85), 0},
        DrawnCase{"a muted volume shows Off and an empty bar",
                  TransientActivity::level(LevelKind::volume, 0.8, true), Kind::Level,
                  "level-volume", "speaker.slash.fill", Qt::white, "Off", white(0.85), 0},
        DrawnCase{"a third of the volume is the second wave",
                  TransientActivity::level(LevelKind::volume, 0.34, false), Kind::Level,
                  "level-volume", "speaker.wave.2.fill", Qt::white, "34%", white(0.85), 0.34},
        DrawnCase{"two thirds is the third wave",
                  TransientActivity::level(LevelKind::volume, 0.67, false), Kind::Level,
                  "level-volume", "speaker.wave.3.fill", Qt::white, "67%", white(0.85), 0.67},
        DrawnCase{"brightness just under 0.4 is the small sun",
                  TransientActivity::level(LevelKind::brightness, 0.39, false), Kind::Level,
                  "level-brightness", "sun.min.fill", Qt::white, "39%", white(0.85), 0.39},
        DrawnCase{"a low volume is the first wave",
                  TransientActivity::level(LevelKind::volume, 0.33, false), Kind::Level,
                  "level-volume", "speaker.wave.1.fill", Qt::white, "33%", white(0.85), 0.33},
        DrawnCase{"brightness at 0.4 is the full sun",
                  TransientActivity::level(LevelKind::brightness, 0.4, true), Kind::Level,
                  "level-brightness", "sun.max.fill", Qt::white, "Off", white(0.85), 0},
        DrawnCase{"charging fills in the memory colour", TransientActivity::charging(0.42, 90),
                  Kind::Charging, "charging", "bolt.fill", StatColor::memory(), "42%",
                  StatColor::memory(), 0.42},
        DrawnCase{"a critical alert is in the bad colour",
                  TransientActivity::alert("battery.0percent", "Battery at 5%",
                                           TransientActivity::Severity::critical),
                  Kind::Alert, "alert-battery.0percent", "battery.0percent", StatColor::bad(),
                  "Battery at 5%", StatColor::bad(), -1},
        DrawnCase{
            "a warning is in the warn colour",
            TransientActivity::alert("timer", "Focus done", TransientActivity::Severity::warning),
            Kind::Alert, "alert-timer", "timer", StatColor::warn(), "Focus done", StatColor::warn(),
            -1},
        DrawnCase{"low earbuds are in the bad colour",
                  TransientActivity::headphones(buds("Ana's AirPods Pro", 20, 80)),
                  Kind::Headphones, "headphones", "airpods", Qt::white, "20% \u00b7 80%",
                  StatColor::bad(), -1},
        DrawnCase{"airpods in capitals are still airpods, above 20 in the memory colour",
                  TransientActivity::headphones(buds("AIRPODS MAX", 21, std::nullopt)),
                  Kind::Headphones, "headphones", "airpods", Qt::white, "21%", StatColor::memory(),
                  -1},
        DrawnCase{"other headphones show headphones",
                  TransientActivity::headphones(buds("Pods of Air", 60, 60)), Kind::Headphones,
                  "headphones", "headphones", Qt::white, "60%", StatColor::memory(), -1},
        DrawnCase{"headphones without levels show a dash in the memory colour",
                  TransientActivity::headphones(buds("WH-1000XM4", std::nullopt, std::nullopt)),
                  Kind::Headphones, "headphones", "headphones", Qt::white, "\u2014",
                  StatColor::memory(), -1},
        DrawnCase{"a successful notice is in the memory colour",
                  TransientActivity::app("code", "checkmark.circle.fill", "Done", Tone::success),
                  Kind::App, "app-code-checkmark.circle.fill", "", Qt::white, "Done",
                  StatColor::memory(), -1},
        DrawnCase{"an informative notice is nearly white",
                  TransientActivity::app("code", "bell.fill", "Stopped", Tone::info), Kind::App,
                  "app-code-bell.fill", "", Qt::white, "Stopped", white(0.9), -1},
        DrawnCase{"a failed notice is in the bad colour",
                  TransientActivity::app("code", "xmark.octagon.fill", "Failed", Tone::failure),
                  Kind::App, "app-code-xmark.octagon.fill", "", Qt::white, "Failed",
                  StatColor::bad(), -1},
        DrawnCase{"a weather alert is a card without text",
                  TransientActivity::weather(WeatherAlert{WeatherAlert::Kind::heavySnow,
                                                          QDateTime(), std::nullopt, "Oslo"}),
                  Kind::Weather, "weather-heavySnow", "cloud.snow.fill", Qt::white, "", Qt::white,
                  -1}),
    test::SentenceName());

// The notice supplies the app id and the text symbol, and attention maps to the warn colour. The
// weather alert then fills the card, with its title and advice taken from its kind.
TEST(TransientViewModel, ANoticeLeadsWithItsApplicationAndAnAlertCarriesItsCard) {
    ManualClock clock;
    TransientViewModel model(inBerlin(clock));
    model.set(TransientActivity::app("code", "bell.fill", "Hello", Tone::attention));
    EXPECT_EQ(model.appID(), "code");
    EXPECT_EQ(model.textSymbol(), "bell.fill");
    EXPECT_EQ(model.textColor(), StatColor::warn());

    const QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600);
    model.set(TransientActivity::weather(
        WeatherAlert{WeatherAlert::Kind::thunderstorm, start, QStringLiteral("40 mm"), "Oslo"}));
    // Setting another kind clears the previous notice's app id.
    EXPECT_EQ(model.appID(), "");
    EXPECT_EQ(model.title(), "Thunderstorm");
    EXPECT_EQ(model.advice(), "Stay indoors and away from windows");
    EXPECT_EQ(model.start(), start);
    EXPECT_EQ(model.measure(), "40 mm");
    EXPECT_EQ(model.place(), "Oslo");
}

// Minutes after the clock's 14:00, and a measure that is absent, empty or present.
struct TimingCase {
    const char* sentence;
    int minutesAhead;
    std::optional<QString> measure;
    const char* timing;
};

class WeatherTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(WeatherTiming, SaysWhenOnTheClocksDayAndAddsTheMeasure) {
    const TimingCase& c = GetParam();
    ManualClock clock;
    // 14:00 in Berlin.
    clock.setDate(Clock::Date(std::chrono::seconds(1772456400)));
    TransientViewModel model(inBerlin(clock));
    // Start is the clock's now plus minutesAhead. For example, 12 * 60 = 720 minutes lands at 2:00
    // AM on the next Berlin day, which gives "tomorrow".
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1772456400 + c.minutesAhead * 60);
    model.set(TransientActivity::weather(
        WeatherAlert{WeatherAlert::Kind::heavyRain, start, c.measure, std::nullopt}));
    // 15 minutes ahead reads "Now"; later starts read "Around" and a time. " · measure" is added
    // only for a measure that is not empty.
    EXPECT_EQ(model.timing(), QString::fromUtf8(c.timing));
    EXPECT_EQ(model.weatherKind(), QmlWeatherAlert::Kind::HeavyRain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeatherTiming,
    testing::Values(TimingCase{"a hazard starting soon is now, with its measure", 15,
                               QStringLiteral("12 mm in an hour"), "Now \u00b7 12 mm in an hour"},
                    TimingCase{"a hazard later today without a measure says only when", 60,
                               std::nullopt, "Around 3:00 PM"},
                    TimingCase{"an empty measure adds nothing", 60, QString(), "Around 3:00 PM"},
                    TimingCase{"after midnight is tomorrow", 12 * 60,
                               QStringLiteral("Gusts up to 80 km/h"),
                               "Around 2:00 AM tomorrow \u00b7 Gusts up to 80 km/h"}),
    test::SentenceName());

// sceneOrigin is fixed when a weather kind first appears. An update of the same kind keeps it, a
// new kind takes the clock's now, and any non-weather activity resets it to 0.
TEST(TransientViewModel, AWeatherScenesTimeStartsWhenItsKindAppearsAndRunsOnThroughUpdates) {
    ManualClock clock;
    TransientViewModel model(inBerlin(clock));
    const auto alert = [](WeatherAlert::Kind kind, const char* measure) {
        return TransientActivity::weather(WeatherAlert{
            kind, QDateTime::fromSecsSinceEpoch(1767229200), QString::fromUtf8(measure), {}});
    };
    // The manual clock starts at 2026-01-01 00:00 UTC: 788,918,400 s after 2001-01-01.
    model.set(alert(WeatherAlert::Kind::heavyRain, "12 mm in an hour"));
    EXPECT_DOUBLE_EQ(model.sceneOrigin(), 788918400);
    // Traced: 788918400 at first, and it stays there for the heavy-rain update 2.5 s later. Hail
    // then gives 788918402.5. After the volume reset and one more second, hail counts as new again
    // and gives 788918403.5.
    clock.advance(std::chrono::milliseconds(2500));
    model.set(alert(WeatherAlert::Kind::heavyRain, "15 mm in an hour"));
    EXPECT_DOUBLE_EQ(model.sceneOrigin(), 788918400) << "an update in place keeps its scene";
    model.set(alert(WeatherAlert::Kind::hail, ""));
    EXPECT_DOUBLE_EQ(model.sceneOrigin(), 788918402.5) << "a new kind starts its own";
    model.set(TransientActivity::level(LevelKind::volume, 0.5, false));
    EXPECT_DOUBLE_EQ(model.sceneOrigin(), 0);
    clock.advance(std::chrono::seconds(1));
    model.set(alert(WeatherAlert::Kind::hail, ""));
    EXPECT_DOUBLE_EQ(model.sceneOrigin(), 788918403.5);
}

TEST(TransientViewModel, ANoticeNamesItsApplicationsIconOnlyWhenThatDraws) {
    ManualClock clock;
    TransientViewModel::Environment environment = inBerlin(clock);
    // Built before hasIcon is set, so this model gets no icon check.
    TransientViewModel unknown(environment);
    // Only "code" passes this check, so known's iconID is the app id for "code" and empty for the
    // other id.
    environment.hasIcon = [](const QString& id) { return id == QLatin1String("code"); };
    TransientViewModel known(environment);
    for (const char* app : {"code", "org.example.Iconless"}) {
        const auto notice = TransientActivity::app(app, "bell.fill", "Done", Tone::success);
        known.set(notice);
        unknown.set(notice);
        EXPECT_EQ(known.appID(), app);
        EXPECT_EQ(known.iconID(), QByteArray(app) == "code" ? app : "") << app;
        EXPECT_EQ(unknown.iconID(), app) << "without a say, every application has one";
    }
    known.set(TransientActivity::level(LevelKind::volume, 0.5, false));
    // A non-notice activity has no icon id.
    EXPECT_EQ(known.iconID(), "");
}

// PropertyWatch reports which properties signalled since the last step(), plus any faults. Each
// set() must signal exactly the properties whose drawn value changed.
TEST(TransientViewModel, TellsObserversOnlyWhenSomethingDrawnChanged) {
    ManualClock clock;
    TransientViewModel model(inBerlin(clock));
    test::PropertyWatch watch(model);
    const struct {
        const char* sentence;
        std::optional<TransientActivity> activity;
        std::vector<std::string> changed;
    } steps[] = {
        {"a volume change",
         TransientActivity::level(LevelKind::volume, 0.5, false),
         {"hasLevel", "identity", "kind", "level", "symbol", "text", "textColor"}},
        {"the same again", TransientActivity::level(LevelKind::volume, 0.5, false), {}},
        {"a little louder",
         TransientActivity::level(LevelKind::volume, 0.6, false),
         {"level", "text"}},
        {"charging",
         TransientActivity::charging(0.5, 30),
         {"identity", "kind", "level", "levelColor", "symbol", "symbolColor", "text", "textColor"}},
        {"a new estimate only", TransientActivity::charging(0.5, 20), {}},
        {"gone",
         std::nullopt,
         {"hasLevel", "identity", "kind", "level", "levelColor", "symbol", "symbolColor", "text",
          "textColor"}},
    };
    // Steps build on each other. Going from 0.5 to 0.6 volume changes only level and text, because
    // the wave-2 symbol and the colours stay the same. A new charging estimate alone changes
    // nothing drawn, and nullopt clears the pop-up, signalling nine properties.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        model.set(step.activity);
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
    }
    // The Kind enum's keys as QML sees them: none may be lower case, and None keeps its own name.
    EXPECT_TRUE(test::lowerCaseKeys<Kind>().empty());
    EXPECT_EQ(test::qmlKey(Kind::None), "None");
}

} // namespace
} // namespace orlet
