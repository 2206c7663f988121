/*
 * Drives NotchViewModel with a ManualClock, so each delay is checked to the millisecond by
 * advancing time rather than by waiting. The fixture builds the store, settings, preferences and
 * model over a defaults file in a temporary directory, and the environment's fifth callback counts
 * pulses. The tests cover when hovering opens and leaving closes the notch, pinning, menus,
 * transient pop-ups and how long they last, deferred weather alerts, falling back to another tab,
 * pops, the hot area, body sizes, and the properties, change signals and enumerations the QML
 * views read.
 */
#include "Notch/NotchViewModel.h"

#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

using namespace std::chrono_literals;

using test::NoLoginItem;

// The 190 x 24 notch sits centred on the bottom edge of the 1440 x 900 display in these
// coordinates, as the expected hot rectangles show.
const NotchGeometry laptop{{0, 0, 1440, 900}, {190, 24}, false};

// Two volume activities with the same value compare equal, which the in-place update tests depend
// on.
TransientActivity volume(double value) {
    return TransientActivity::level(TransientActivity::LevelKind::volume, value, false);
}

// A thunderstorm alert with no time and both optional fields empty; each call builds an equal
// value, so tests can compare against a fresh one.
TransientActivity stormAlert() {
    return TransientActivity::weather(
        WeatherAlert{WeatherAlert::Kind::thunderstorm, QDateTime(), std::nullopt, std::nullopt});
}

// One notch on a 1440 x 900 display without a camera housing, on a manual clock.
class NotchModel : public testing::Test {
protected:
    // Every test starts from a model built on whatever the defaults file already holds.
    NotchModel() { rebuild(); }

    // Settings are read when the model is built, so tests that change stored values rebuild.
    void rebuild() {
        // Dependents are destroyed first: the model refers to preferences, preferences to
        // settings, and settings to the store.
        model_.reset();
        preferences_.reset();
        settings_.reset();
        // The store is reopened from the file, so values written straight into the old store are
        // read back into the new one.
        store_ = std::make_unique<DefaultsStore>(
            QString::fromStdString((directory_.path() / "defaults.json").string()));
        settings_ = std::make_unique<AppSettings>(*store_, loginItem_);
        preferences_ = std::make_unique<SettingsNotchPreferences>(*settings_);
        // The environment's fifth slot is the only one filled with a callback here, and each call
        // adds one to pulses_.
        model_ = std::make_unique<NotchViewModel>(
            laptop,
            NotchViewModel::Environment{clock_, *preferences_, {}, {}, [this] { ++pulses_; }, {}});
    }

    NotchViewModel& model() { return *model_; }
    // (720, 895) is at the notch's horizontal centre, 5 points above the bottom edge, inside even
    // the closed hot area that runs from y = 868.
    Point overNotch() const { return {720, 895}; }
    Point farAway() const { return {100, 100}; }
    void advance(Clock::Duration duration) { clock_.advance(duration); }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    NoLoginItem loginItem_;
    std::unique_ptr<DefaultsStore> store_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<SettingsNotchPreferences> preferences_;
    std::unique_ptr<NotchViewModel> model_;
    int pulses_ = 0;
};

// Leaving after 100 ms, before the 150 ms hover delay, cancels the pending open entirely.
TEST_F(NotchModel, ALeaveWithinTheHoverDelayNeverOpens) {
    model().pointerMoved(overNotch());
    advance(100ms);
    model().pointerMoved(farAway());
    advance(2s);
    EXPECT_FALSE(model().isExpanded());
    EXPECT_FALSE(model().isHovering());
}

// The default hover delay is 150 ms: the notch is still closed at 149 ms and opens at 150 ms with
// exactly one pulse.
TEST_F(NotchModel, StayingOpensExactlyAfterTheHoverDelayWithOnePulse) {
    model().pointerMoved(overNotch());
    advance(149ms);
    EXPECT_FALSE(model().isExpanded());
    advance(1ms);
    EXPECT_TRUE(model().isExpanded());
    EXPECT_EQ(model().animation(), NotchViewModel::Animation::open);
    EXPECT_EQ(pulses_, 1);
    model().pointerMoved({721, 896});
    advance(1s);
    EXPECT_TRUE(model().isExpanded());
    EXPECT_EQ(pulses_, 1) << "moving inside an open notch plays nothing more";
}

// 400.9 ms is truncated to 400 ms, so the notch opens at 400 ms and not at 401 ms.
TEST_F(NotchModel, TheHoverDelayFollowsTheSettingTruncatedToMilliseconds) {
    settings_->setHoverDelayMs(400.9);
    model().pointerMoved(overNotch());
    advance(399ms);
    EXPECT_FALSE(model().isExpanded());
    advance(1ms);
    EXPECT_TRUE(model().isExpanded());
}

TEST_F(NotchModel, HapticsOffPlaysNothing) {
    settings_->setHaptics(false);
    model().pointerMoved(overNotch());
    advance(150ms);
    EXPECT_TRUE(model().isExpanded());
    EXPECT_EQ(pulses_, 0);
}

// The collapse delay is 220 ms: returning after 200 ms cancels the close, while a real leave
// closes at 220 ms with the close animation.
TEST_F(NotchModel, LeavingClosesAfterTheCollapseDelayAndReturningKeepsItOpen) {
    model().pointerMoved(overNotch());
    advance(150ms);
    ASSERT_TRUE(model().isExpanded());

    model().pointerMoved(farAway());
    advance(200ms);
    model().pointerMoved(overNotch());
    advance(1s);
    EXPECT_TRUE(model().isExpanded()) << "came back within 0.22 s";

    model().pointerMoved(farAway());
    advance(219ms);
    EXPECT_TRUE(model().isExpanded());
    advance(1ms);
    EXPECT_FALSE(model().isExpanded());
    EXPECT_EQ(model().animation(), NotchViewModel::Animation::close);
}

// Collapsing also clears the pin, so a later leave would close the notch again.
TEST_F(NotchModel, APinnedNotchIgnoresLeavingUntilCollapsed) {
    model().expand();
    model().setPinnedOpen(true);
    model().pointerMoved(overNotch());
    model().pointerMoved(farAway());
    advance(5s);
    EXPECT_TRUE(model().isExpanded());
    EXPECT_FALSE(model().isHovering()) << "hovering is still tracked";
    model().collapse();
    EXPECT_FALSE(model().isExpanded());
    EXPECT_FALSE(model().isPinnedOpen());
}

// While the menu is open, moves are dropped rather than queued, so after it closes a fresh move is
// needed to start the hover delay.
TEST_F(NotchModel, AnOpenMenuFreezesPointerInput) {
    model().setMenuOpen(true);
    model().pointerMoved(overNotch());
    advance(1s);
    EXPECT_FALSE(model().isHovering());
    EXPECT_FALSE(model().isExpanded());
    model().setMenuOpen(false);
    model().pointerMoved(overNotch());
    advance(150ms);
    EXPECT_TRUE(model().isExpanded());
}

// The grace runs for 1.5 s from the open: the move at 1 s is ignored, and the move at 12 s starts
// the usual 220 ms close.
TEST_F(NotchModel, AProgrammaticOpenStaysThroughItsGraceThenClosesOnTheNextMove) {
    model().expand();
    ASSERT_TRUE(model().isExpanded());
    EXPECT_EQ(pulses_, 0) << "no pulse without the pointer";
    advance(1s);
    model().pointerMoved(farAway());
    advance(1s);
    EXPECT_TRUE(model().isExpanded()) << "a move within 1.5 s does not close it";
    advance(10s);
    EXPECT_TRUE(model().isExpanded()) << "without a move it stays open";
    model().pointerMoved({101, 100});
    advance(219ms);
    EXPECT_TRUE(model().isExpanded());
    advance(1ms);
    EXPECT_FALSE(model().isExpanded());
}

// Each show restarts the 1.5 s timer: the last update comes at 1000 ms, so the pop-up is still
// there at 2499 ms and gone at 2500 ms.
TEST_F(NotchModel, VolumeChangesUpdateOnePopUpInPlace) {
    model().show(volume(0.2));
    EXPECT_EQ(model().popBoost(), 0) << "levels never pop";
    advance(500ms);
    model().show(volume(0.3));
    EXPECT_EQ(model().animation(), NotchViewModel::Animation::none) << "updated in place";
    advance(500ms);
    model().show(volume(0.4));
    EXPECT_EQ(model().transient(), volume(0.4));
    advance(1499ms);
    EXPECT_TRUE(model().hasTransient());
    advance(1ms);
    EXPECT_FALSE(model().hasTransient());
}

// Charging pops by 14; the alert replaces it, pops again and starts its own 5 s timer from when it
// is shown.
TEST_F(NotchModel, AnAlertReplacesChargingWithANewPopAndItsOwnDuration) {
    model().show(TransientActivity::charging(0.4, 90));
    EXPECT_EQ(model().popBoost(), 14);
    advance(1s);
    const TransientActivity alert =
        TransientActivity::alert("battery.25", "Battery low", TransientActivity::Severity::warning);
    model().show(alert);
    EXPECT_EQ(model().transient(), alert);
    EXPECT_EQ(model().popBoost(), 14);
    advance(4999ms);
    EXPECT_EQ(model().transient(), alert);
    advance(1ms);
    EXPECT_FALSE(model().hasTransient());
}

// The alert switches the closed notch to the open shape at 440 x 156 with a 26 radius; opening
// clears it and selects the weather tab.
TEST_F(NotchModel, AWeatherAlertGrowsTheClosedNotchAndOpeningShowsTheWeatherTab) {
    model().show(stormAlert());
    EXPECT_EQ(model().bodySize(), (Size{440, 156}));
    EXPECT_TRUE(model().usesOpenShape());
    EXPECT_EQ(model().bottomRadius(), 26);
    advance(11s);
    EXPECT_TRUE(model().hasTransient());
    model().expand();
    EXPECT_EQ(model().selectedTab(), NotchTab::weather);
    EXPECT_FALSE(model().hasTransient());
    advance(5s);
    EXPECT_TRUE(model().isExpanded()) << "the ended transient job does not touch the open notch";
}

TEST_F(NotchModel, AWeatherAlertLastsTwelveSeconds) {
    model().show(stormAlert());
    advance(11999ms);
    EXPECT_TRUE(model().hasTransient());
    advance(1ms);
    EXPECT_FALSE(model().hasTransient());
}

// The alert is held while the notch is open and appears 450 ms after the collapse.
TEST_F(NotchModel, AWeatherAlertWhileOpenWaitsUntilTheNotchCloses) {
    model().expand();
    model().show(stormAlert());
    EXPECT_FALSE(model().hasTransient());
    model().collapse();
    advance(449ms);
    EXPECT_FALSE(model().hasTransient());
    advance(1ms);
    EXPECT_EQ(model().transient(), stormAlert());
}

// Reopening 200 ms after the collapse drops the held alert, so it never appears even after the
// next close.
TEST_F(NotchModel, ADeferredWeatherAlertIsDroppedWhenTheNotchReopens) {
    model().expand();
    model().show(stormAlert());
    model().collapse();
    advance(200ms);
    model().expand();
    advance(1s);
    model().collapse();
    advance(1s);
    EXPECT_FALSE(model().hasTransient());
}

// While open, a level goes to the header and lasts 1.5 s from its latest update before fading,
// whereas a charging event is dropped rather than held.
TEST_F(NotchModel, WhileOpenALevelGoesToTheHeaderAndOtherPopUpsAreLost) {
    model().expand();
    model().show(volume(0.5));
    EXPECT_TRUE(model().hasHeaderLevel());
    advance(1s);
    model().show(volume(0.6));
    advance(1499ms);
    EXPECT_EQ(model().headerLevel(), volume(0.6));
    advance(1ms);
    EXPECT_FALSE(model().hasHeaderLevel());
    EXPECT_EQ(model().animation(), NotchViewModel::Animation::headerFade);

    model().show(TransientActivity::charging(0.5, std::nullopt));
    model().collapse();
    advance(10s);
    EXPECT_FALSE(model().hasTransient()) << "a charging event while open is lost";
}

// With every tab hidden the stored order is ignored, and media is chosen both when the model is
// built and when it opens.
TEST_F(NotchModel, WithEveryTabHiddenTheNotchOpensOnMedia) {
    store_->set("tabs.hidden",
                QStringList{"media", "system", "shelf", "today", "weather", "activity"});
    store_->set("tabs.order", QStringList{"weather", "media"});
    rebuild();
    EXPECT_EQ(model().selectedTab(), NotchTab::media);
    model().expand();
    EXPECT_EQ(model().selectedTab(), NotchTab::media);
}

TEST_F(NotchModel, OpeningFallsBackToTheFirstVisibleTab) {
    model().select(NotchTab::shelf);
    settings_->setVisible(NotchTab::shelf, false);
    model().expand();
    EXPECT_EQ(model().selectedTab(), NotchTab::media);
}

// A pop lasts 320 ms from the latest call, so the second pop at 100 ms keeps the boost until 420
// ms.
TEST_F(NotchModel, PopsDoNothingWhenOpenAndRestartOnEachPop) {
    model().pop();
    advance(100ms);
    model().pop();
    advance(319ms);
    EXPECT_EQ(model().popBoost(), 14);
    advance(1ms);
    EXPECT_EQ(model().popBoost(), 0);
    model().expand();
    model().pop();
    EXPECT_EQ(model().popBoost(), 0);
}

// Setting the same live activity again, or clearing it, gives no new pop.
TEST_F(NotchModel, ANewLiveActivityPopsButTheSameOneDoesNot) {
    model().setLiveActivity(LiveActivity::agent);
    EXPECT_EQ(model().popBoost(), 14);
    advance(1s);
    model().setLiveActivity(LiveActivity::agent);
    EXPECT_EQ(model().popBoost(), 0);
    model().setLiveActivity(std::nullopt);
    EXPECT_EQ(model().popBoost(), 0);
}

// Destroying the model with hover, transient and pop timers all pending leaves nothing queued on
// the clock.
TEST_F(NotchModel, PendingJobsDoNothingOnceTheModelIsGone) {
    model().pointerMoved(overNotch());
    model().show(volume(1));
    model().pop();
    model_.reset();
    advance(20s);
    EXPECT_EQ(clock_.pendingCount(), 0u);
}

TEST_F(NotchModel, TheHotAreaFollowsTheBody) {
    // Closed, nothing shown: 190 x 24 body, 12 points of padding, grown by 8.
    EXPECT_EQ(model().hotRect(), (Rect{720 - 101 - 8, 876 - 8, 202 + 16, 24 + 16}));
    model().expand();
    // Open: 560 x 196 body, 32 points of padding, grown by 2.
    EXPECT_EQ(model().hotRect(), (Rect{720 - 296 - 2, 704 - 2, 592 + 4, 196 + 4}));
    // The open hot area starts at 704 - 2 = 702, so y = 700 lies above it.
    EXPECT_TRUE(model().hotRect().contains({720, 899}));
    EXPECT_FALSE(model().hotRect().contains({720, 700}));
}

struct BodyCase {
    const char* sentence;
    std::optional<LiveActivity> live;
    bool lyricsOnNotch;
    std::optional<TransientActivity> transient;
    bool popped;
    Size expected;
};

class NotchBodySize : public NotchModel, public testing::WithParamInterface<BodyCase> {};

TEST_P(NotchBodySize, GrowsForWhatTheClosedNotchShows) {
    const BodyCase& c = GetParam();
    bool lyrics = c.lyricsOnNotch;
    // Each case gets its own model whose lyrics callback reads the case's flag, apart from the
    // fixture's model.
    NotchViewModel model(laptop, {clock_, *preferences_, [&] { return lyrics; }, {}, {}, {}});
    model.setLiveActivity(c.live);
    if (c.transient) {
        model.show(*c.transient);
    }
    // Cases that do not pop wait 1 s for the live activity's own pop to end and show the transient
    // again in place, so only the content sets the size.
    if (!c.popped) {
        advance(1s); // let the pop of a new live activity end
        if (c.transient) {
            model.show(*c.transient); // in place, no new pop
        }
    } else {
        model.pop();
    }
    EXPECT_EQ(model.bodySize(), c.expected) << c.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotchBodySize,
    testing::Values(
        BodyCase{"nothing shown", std::nullopt, false, std::nullopt, false, {190, 24}},
        BodyCase{"playing media", LiveActivity::nowPlaying, false, std::nullopt, false, {318, 24}},
        BodyCase{"playing media with lyrics on the notch",
                 LiveActivity::nowPlaying,
                 true,
                 std::nullopt,
                 false,
                 {390, 50}},
        BodyCase{"lyrics do not widen other activities",
                 LiveActivity::timer,
                 true,
                 std::nullopt,
                 false,
                 {318, 24}},
        BodyCase{"a working agent", LiveActivity::agent, false, std::nullopt, false, {358, 24}},
        BodyCase{"a transient wins over the live activity",
                 LiveActivity::agent,
                 false,
                 volume(0.5),
                 false,
                 {398, 24}},
        BodyCase{
            "a pop grows both sides", LiveActivity::cpu, false, std::nullopt, true, {332, 27.5}},
        BodyCase{"a weather alert ignores the pop",
                 std::nullopt,
                 false,
                 stormAlert(),
                 true,
                 {440, 156}}),
    test::SentenceName());

TEST_F(NotchModel, TheOpenRadiusFollowsTheCornerStyle) {
    // The fourth environment slot supplies the open corner radius: 12 while closed and 38 once
    // open.
    NotchViewModel model(laptop, {clock_, *preferences_, {}, [] { return 38.0; }, {}, {}});
    EXPECT_EQ(model.bottomRadius(), 12);
    model.expand();
    EXPECT_EQ(model.bottomRadius(), 38);
}

// What the views bind to
// ---------------------------------------------------------------------------

TEST_F(NotchModel, PropertiesNotifyExactlyWhenTheirValueChanges) {
    test::PropertyWatch watch(model());
    test::PropertyWatch transient(*model().transientModel());
    test::PropertyWatch header(*model().headerLevelModel());
    // A fresh pop-up changes all seven of its properties, and so does opening the notch over one.
    const std::vector<std::string> shown{"hasLevel", "identity", "kind",     "level",
                                         "symbol",   "text",     "textColor"};
    // Each step lists the names that changed since the previous step, so the steps depend on
    // running in order; an unchanged value, such as the same live activity, the same tab or a
    // number that names no tab, must notify nothing.
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> changed;
        std::vector<std::string> transientChanged;
        std::vector<std::string> headerChanged;
        const char* animation;
    } steps[] = {
        {"music starts",
         [&] { model().setLiveActivity(LiveActivity::nowPlaying); },
         {"animation", "bodyHeight", "bodyWidth", "liveActivity", "popBoost"},
         {},
         {},
         "Pop"},
        {"the same live activity again",
         [&] { model().setLiveActivity(LiveActivity::nowPlaying); },
         {},
         {},
         {},
         "Pop"},
        {"the pop ends",
         [&] { advance(320ms); },
         {"animation", "bodyHeight", "bodyWidth", "popBoost"},
         {},
         {},
         "Close"},
        {"a volume change pops up",
         [&] { model().show(volume(0.5)); },
         {"animation", "bodyWidth", "hasTransient"},
         shown,
         {},
         "Open"},
        {"and changes in place",
         [&] { model().show(volume(0.6)); },
         {"animation"},
         {"level", "text"},
         {},
         "None"},
        {"the notch opens",
         [&] { model().expand(); },
         {"animation", "bodyHeight", "bodyWidth", "bottomRadius", "expanded", "hasTransient",
          "topRadius", "usesOpenShape"},
         shown,
         {},
         "Open"},
        {"a tab is chosen",
         [&] { model().select(QmlNotch::Tab::System); },
         {"animation", "selectedTab"},
         {},
         {},
         "Tab"},
        {"the same tab again", [&] { model().select(QmlNotch::Tab::System); }, {}, {}, {}, "Tab"},
        {"a number that names no tab",
         [&] { model().select(static_cast<QmlNotch::Tab>(42)); },
         {},
         {},
         {},
         "Tab"},
        {"the volume changes while open",
         [&] { model().show(volume(0.3)); },
         {"animation", "hasHeaderLevel"},
         {},
         shown,
         "None"},
        {"the header level fades",
         [&] { advance(1500ms); },
         {"animation", "hasHeaderLevel"},
         {},
         shown,
         "HeaderFade"},
    };
    // The watches gather signals since their last step, so each step sees only what its own action
    // changed, and every fault list must stay empty.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action();
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        const test::PropertyWatch::Step popUp = transient.step();
        EXPECT_EQ(popUp.changed, step.transientChanged);
        EXPECT_EQ(popUp.faults, std::vector<std::string>{});
        const test::PropertyWatch::Step level = header.step();
        EXPECT_EQ(level.changed, step.headerChanged);
        EXPECT_EQ(level.faults, std::vector<std::string>{});
        EXPECT_EQ(test::qmlKey(model().qmlAnimation()), step.animation);
    }
    // The invalid tab 42 left the selection on System.
    EXPECT_EQ(test::qmlKey(model().qmlSelectedTab()), "System");
    EXPECT_EQ(test::qmlKey(model().qmlLiveActivity()), "NowPlaying");
}

TEST_F(NotchModel, TheViewsReadEnumerationsAndTheTransientAsObjects) {
    // Every key of the animation enumeration is capitalised, as QML reads it.
    EXPECT_TRUE(test::lowerCaseKeys<QmlNotchAnimation::Animation>().empty());
    EXPECT_EQ(model().property("selectedTab").value<QmlNotch::Tab>(), QmlNotch::Tab::Media);
    EXPECT_EQ(model().property("liveActivity").value<QmlNotch::LiveActivity>(),
              QmlNotch::LiveActivity::None);
    EXPECT_EQ(model().property("animation").value<QmlNotchAnimation::Animation>(),
              QmlNotchAnimation::Animation::None);
    // The transient property hands out the model's own object, so the view keeps one object that
    // updates in place.
    auto* transient = model().property("transient").value<TransientViewModel*>();
    ASSERT_EQ(transient, model().transientModel());
    EXPECT_EQ(transient->kind(), TransientViewModel::Kind::None);
    model().show(stormAlert());
    EXPECT_EQ(transient->kind(), TransientViewModel::Kind::Weather);
    EXPECT_EQ(transient->identity(), "weather-thunderstorm");
    // QML calls the invokable with a plain number.
    EXPECT_TRUE(QMetaObject::invokeMethod(&model(), "select",
                                          Q_ARG(orlet::QmlNotch::Tab, QmlNotch::Tab::Weather)));
    EXPECT_EQ(model().selectedTab(), NotchTab::weather);
}

} // namespace
} // namespace orlet
