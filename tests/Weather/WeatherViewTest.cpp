/*
 * Loads the weather tab's view through a harness over a WeatherTabScene and checks the text,
 * symbols and accessibility it shows for each face of the view model: report, placeholder and
 * prompt. The scene's manual clock only moves when a test advances it, so each fetch, reload or
 * location change is answered by the fakes only after zero-length advances or answerAll calls.
 * Every test calls build first, then drives the service, then show, so the view reads the model as
 * it stands at that moment. Later changes reach the view only after view_.settle() or a clock
 * advance. The fakes count requests, so tests can check whether a fetch happened.
 */
#include "QtTestSupport.h"
#include "ViewHarness.h"
#include "WeatherTabScene.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Authorization = LocationSource::Authorization;
using Face = WeatherViewModel::Face;

// The weather tab on screen, over the scene's service and view model.
class WeatherTab : public testing::Test {
protected:
    // Replaces any earlier scene; service_ and model_ point into scene_ and are valid only while
    // it holds them, which is why every test calls this before touching either.
    void build(test::WeatherTabScene::Options options = {}) {
        scene_ = std::make_unique<test::WeatherTabScene>(options);
        service_ = scene_->service.get();
        model_ = scene_->model.get();
    }

    // The 532×142 size is the frame that itemsOutside() and the 212-point left edge are measured
    // against; the properties hand the model to the view under the name "weather".
    void show() {
        view_.load(QStringLiteral("Orlet.Weather"), QStringLiteral("WeatherView"),
                   scene_->properties(), QSizeF(532, 142));
    }

    // fetchCity sets the city, then runs the scene's two zero advances for the place search and
    // its forecast. If the ASSERT fails, only this helper returns and the calling test goes on.
    void fetchBerlin() {
        scene_->fetchCity(QStringLiteral("Berlin"));
        ASSERT_TRUE(service_->report().has_value());
    }

    // True when any item in the loaded view carries exactly this text; partial matches do not
    // count.
    bool shows(const QString& text) const { return view_.itemWithText(text) != nullptr; }

    std::unique_ptr<test::WeatherTabScene> scene_;
    WeatherService* service_ = nullptr;
    WeatherViewModel* model_ = nullptr;
    test::ViewHarness view_;
};

// With de_DE and Europe/Berlin, the 17:01 UTC sunset reads "18:01" and hours use 24-hour labels;
// "20%" and "60%" are the chances the scene set at and above the threshold.
TEST_F(WeatherTab, AReportShowsTheConditionsNowTodaysDetailsAndSixHours) {
    build();
    fetchBerlin();
    show();
    EXPECT_EQ(model_->face(), Face::Report);
    for (const char* text : {"13°", "Partly cloudy", "Berlin", "H 13°  L -1°", "Feels 9°",
                             "14 km/h", "18:01", "15:00", "20:00", "20%", "60%"}) {
        EXPECT_TRUE(shows(QString::fromUtf8(text))) << text;
    }
    // The hour at 15 % and the dry ones keep their row with a blank.
    EXPECT_EQ(view_.itemsWithText(QStringLiteral(" ")).size(), 4u);
    // The hour label appears exactly once.
    EXPECT_EQ(view_.itemsWithText(QStringLiteral("15:00")).size(), 1u);
    // A typed city: no location symbol before the place.
    EXPECT_FALSE(model_->placeIsLocated());
    EXPECT_EQ(view_.symbol(QStringLiteral("location.fill")), nullptr);
    // No item lies outside the 532×142 frame given to show().
    EXPECT_TRUE(view_.itemsOutside().empty());
    // The hours sit right of the 200-point block and its 12 points of spacing.
    EXPECT_GE(view_.rectOf(view_.itemWithText(QStringLiteral("15:00"))).left(), 212);
}

// With fahrenheit on, the scene decodes the Fahrenheit fixture. en_US with New York time gives
// 12-hour labels such as "9AM", and wind in mph instead of km/h.
TEST_F(WeatherTab, AFahrenheitReportInUSEnglishReadsDegreesMilesAndTwelveHours) {
    build({"en_US", "America/New_York", true});
    fetchBerlin();
    show();
    for (const char* text : {"55°", "H 56°  L 31°", "Feels 48°", "9 mph", "9AM", "2PM"}) {
        EXPECT_TRUE(shows(QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(view_.itemsOutside().empty());
}

TEST_F(WeatherTab, WhileLoadingThePlaceholderShows) {
    build();
    // The fake holds its answers, so the model stays on the placeholder while the city is being
    // fetched.
    scene_->weather.answerOnNextTurn = false;
    service_->setCity(QStringLiteral("Berlin"));
    show();
    EXPECT_EQ(model_->face(), Face::Placeholder);
    EXPECT_TRUE(shows(QStringLiteral("Weather")));
    EXPECT_TRUE(shows(QString::fromUtf8("Loading…")));
    // The answer replaces it.
    scene_->weather.answerAll();
    scene_->clock.advance(0ms);
    scene_->weather.answerAll();
    view_.settle();
    EXPECT_FALSE(shows(QString::fromUtf8("Loading…")));
    EXPECT_TRUE(shows(QStringLiteral("Berlin")));
}

// Steps through the prompt's states. First comes no city and no permission, where accessibility
// and a click each send one authorization request (1, then 2). Then comes denied access, whose
// button opens the privacy page. Last comes a failing source, whose "Try Again" triggers one more
// forecast.
TEST_F(WeatherTab, PromptsSayWhatIsMissingAndTheirButtonMendsIt) {
    build();
    // No city and no permission yet.
    service_->reload(true);
    show();
    ASSERT_EQ(model_->face(), Face::Prompt);
    EXPECT_TRUE(shows(
        QString::fromUtf8("Show the weather where you are, or set a city in Settings › Tabs.")));
    QQuickItem* button = view_.itemWithText(QStringLiteral("Use My Location"));
    ASSERT_NE(button, nullptr);
    // The capsule is a button by its name, and pressing it through accessibility works too.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button->parentItem());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Use My Location"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(scene_->location.authorizationRequests, 1);
    view_.click(button);
    EXPECT_EQ(scene_->location.authorizationRequests, 2);

    scene_->location.change(Authorization::denied);
    view_.settle();
    EXPECT_TRUE(shows(
        QString::fromUtf8("Location access is off. Allow it, or set a city in Settings › Tabs.")));
    view_.click(view_.itemWithText(QStringLiteral("Open Privacy Settings")));
    EXPECT_EQ(scene_->page.opened, 1);

    scene_->weather.reportFor = [] {
        return WeatherSource::ReportResult(
            WeatherSource::Failure{WeatherSource::Failure::Reason::service,
                                   QStringLiteral("Weather service unavailable")});
    };
    scene_->fetchCity(QStringLiteral("Berlin"));
    view_.settle();
    EXPECT_TRUE(shows(QStringLiteral("Weather service unavailable")));
    const std::size_t before = scene_->weather.forecasts();
    view_.click(view_.itemWithText(QStringLiteral("Try Again")));
    // The retry only reaches the fake after the clock turns, so the count is read after a zero
    // advance.
    scene_->clock.advance(0ms);
    EXPECT_EQ(scene_->weather.forecasts(), before + 1);
}

TEST_F(WeatherTab, WithoutADesktopLocationPageTheDeniedPromptHasNoButton) {
    build();
    // isAvailable() now returns false, so the denied prompt keeps its text but has no way to open
    // a settings page.
    scene_->page.available = false;
    scene_->location.state = Authorization::denied;
    service_->reload(true);
    show();
    EXPECT_TRUE(shows(
        QString::fromUtf8("Location access is off. Allow it, or set a city in Settings › Tabs.")));
    EXPECT_FALSE(shows(QStringLiteral("Open Privacy Settings")));
}

// A failed reload after a good report leaves status failed, yet the view still shows the report
// and no offline message.
TEST_F(WeatherTab, AFailedRefreshKeepsShowingTheReport) {
    build();
    fetchBerlin();
    scene_->weather.reportFor = [] {
        return WeatherSource::ReportResult(
            WeatherSource::Failure{WeatherSource::Failure::Reason::offline, {}});
    };
    service_->reload(true);
    // Two zero advances let the reload make its requests, as the scene's answer() does.
    scene_->clock.advance(0ms);
    scene_->clock.advance(0ms);
    show();
    EXPECT_EQ(service_->status().state, WeatherService::Status::Case::failed);
    EXPECT_TRUE(shows(QStringLiteral("Berlin")));
    EXPECT_FALSE(shows(QStringLiteral("You're offline")));
}

// Five minutes after the fetch, showing the view makes no new fetch. Sixteen minutes after, a
// newly loaded view makes exactly one. The freshness limit therefore lies above 5 and at most 16
// minutes; this test does not pin it further.
TEST_F(WeatherTab, AppearingFetchesAgainOnlyWhenTheReportIsStale) {
    build();
    fetchBerlin();
    const std::size_t fetched = scene_->weather.forecasts();
    scene_->clock.advance(5min);
    show();
    scene_->clock.advance(0ms);
    EXPECT_EQ(scene_->weather.forecasts(), fetched);

    // A second harness makes the view appear anew over the same model; view_ stays loaded.
    test::ViewHarness later;
    scene_->clock.advance(11min);
    later.load(QStringLiteral("Orlet.Weather"), QStringLiteral("WeatherView"), scene_->properties(),
               QSizeF(532, 142));
    scene_->clock.advance(0ms);
    scene_->clock.advance(0ms);
    EXPECT_EQ(scene_->weather.forecasts(), fetched + 1);
}

TEST_F(WeatherTab, APlaceFromThePositionCarriesTheLocationSymbol) {
    build();
    scene_->location.state = Authorization::authorized;
    service_->reload(true);
    // With authorization granted, a position of 52.52, 13.4 yields a located place instead of a
    // typed city.
    scene_->location.onLocation(52.52, 13.4);
    scene_->clock.advance(0ms);
    show();
    EXPECT_TRUE(model_->placeIsLocated());
    EXPECT_TRUE(shows(QStringLiteral("Current location")));
    EXPECT_NE(view_.symbol(QStringLiteral("location.fill")), nullptr);
}

// The clock starts at 13:00 UTC. After +4h it reads 17:00, still before the 17:01 sunset, so
// "18:01" stays. After +2min it reads 17:02, hasSun() turns false and the item goes.
TEST_F(WeatherTab, TheSunsetItemGoesWhenTheSunSets) {
    build();
    fetchBerlin();
    show();
    EXPECT_TRUE(shows(QStringLiteral("18:01")));
    // Sunset is at 17:01 UTC, four hours and a minute on.
    scene_->clock.advance(4h);
    view_.settle();
    EXPECT_TRUE(shows(QStringLiteral("18:01")));
    scene_->clock.advance(2min);
    view_.settle();
    EXPECT_FALSE(model_->hasSun());
    EXPECT_FALSE(shows(QStringLiteral("18:01")));
}

} // namespace
} // namespace orlet

namespace orlet {
namespace {

TEST_F(WeatherTab, WithoutAWindSpeedTheWindItemIsLeftOut) {
    build();
    // The source is replaced before fetchBerlin, so the very first report lacks a wind speed; the
    // wind item and its symbol go while the figure.walk symbol stays.
    scene_->weather.reportFor = [this] {
        WeatherReport report = scene_->berlin();
        report.windSpeed.reset();
        return WeatherSource::ReportResult(report);
    };
    fetchBerlin();
    show();
    EXPECT_FALSE(model_->hasWind());
    EXPECT_EQ(view_.symbol(QStringLiteral("wind")), nullptr);
    EXPECT_NE(view_.symbol(QStringLiteral("figure.walk")), nullptr);
}

} // namespace
} // namespace orlet
