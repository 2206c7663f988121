/*
 * Tests the coordinator that keeps one notch controller per display, with fake screens, pointer,
 * surfaces and recording services on a manual clock. The fixture builds a coordinator over
 * whatever screens and defaults it holds at the time, so tests that change either call
 * makeCoordinator() again before start(). start() creates the notches and starts pointer watching
 * and services; screen changes, pointer moves, menu state, transients, URL commands and ranking
 * inputs then reach the notches through it, and stop() tears it all down. A derived fixture covers
 * a pointer source that does not report leaving.
 */
#include "Notch/NotchCoordinator.h"

#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Notch/NotchServices.h"
#include "Notch/ScreenCoordinates.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

using test::NoLoginItem;

using test::FakePointer;
using test::FakeScreens;
using test::FakeSurface;
using test::SurfaceLog;

// Frames are bottom-up: display 2 spans 100 to 900 in height, so its top edge lines up with
// display 1's.
const DisplayInfo left = test::fakeDisplay(1, {0, 0, 1440, 900}, true);
const DisplayInfo right = test::fakeDisplay(2, {1440, 100, 1280, 800}, false);

// Services that only say when they start and stop, with states the test sets.
class RecordingServices : public NotchServices {
public:
    void start(NotchCoordinator& coordinator) override {
        // Records how many notches exist when services start, which shows they start after the
        // notches.
        started.push_back(static_cast<long>(coordinator.controllers().size()));
    }
    void stop() override { ++stopped; }
    LiveActivityRanking::Inputs rankingInputs() const override { return inputs; }
    // Keeps every ranking result in order, so tests read the latest with back().
    void liveActivityChosen(std::optional<LiveActivity> live) override { chosen.push_back(live); }

    std::vector<long> started; ///< notches when the services started
    int stopped = 0;
    LiveActivityRanking::Inputs inputs;
    std::vector<std::optional<LiveActivity>> chosen;
};

// A coordinator over fake displays, pointer and windows, on a manual clock.
class Coordinator : public testing::Test {
protected:
    Coordinator() {
        screens_.list = {left, right};
        makeCoordinator();
    }

    void makeCoordinator() {
        coordinator_.reset();
        // Built over the fixture's current screens list and store, with services_ attached; the
        // previous coordinator is destroyed first.
        coordinator_ = std::make_unique<NotchCoordinator>(
            NotchCoordinator::Environment{clock_,
                                          preferences_,
                                          store_,
                                          screens_,
                                          pointer_,
                                          [this](NotchViewModel&, const DisplayInfo&) {
                                              return std::make_unique<FakeSurface>(&surfaces_);
                                          },
                                          {},
                                          {},
                                          {},
                                          &services_,
                                          nullptr});
    }

    NotchCoordinator& coordinator() { return *coordinator_; }
    NotchViewModel& model(std::uint32_t id) { return coordinator_->controllers().at(id)->model(); }
    FakeSurface& panel(std::uint32_t id) {
        // The cast holds because every surface comes from the factory above.
        return static_cast<FakeSurface&>(coordinator_->controllers().at(id)->panel());
    }
    std::vector<std::uint32_t> ids() const {
        std::vector<std::uint32_t> result;
        for (const auto& [id, controller] : coordinator_->controllers()) {
            result.push_back(id);
        }
        return result;
    }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    NoLoginItem loginItem_;
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    FakeScreens screens_;
    FakePointer pointer_;
    SurfaceLog surfaces_;
    RecordingServices services_;
    std::unique_ptr<NotchCoordinator> coordinator_;
};

TEST_F(Coordinator, StartsOneNotchPerDisplayAtTheTopMiddle) {
    coordinator().start();
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{1, 2}));
    // x = (1440 − 648) / 2 = 396 and y = 900 − 224 = 676: the panel centred on the display and
    // flush with its top, y counted upward.
    EXPECT_EQ(panel(1).frame, (Rect{396, 676, 648, 224}));
    // For display 2, x = 1440 + (1280 − 648) / 2 = 1756 and y = 100 + 800 − 224 = 676.
    EXPECT_EQ(panel(2).frame, (Rect{1756, 676, 648, 224}));
    EXPECT_EQ(surfaces_.shown, 2);
    // Pointer watching starts together with the notches.
    EXPECT_TRUE(pointer_.started);
}

TEST_F(Coordinator, ShowingOnTheMainDisplayOnlyKeepsTheFirstNotch) {
    coordinator().start();
    coordinator().setShowOnAllDisplays(false);
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{1}));
    // The choice is written to the defaults store at once.
    EXPECT_EQ(store_.boolValue("showOnAllDisplays"), false);
    EXPECT_EQ(surfaces_.closed, 1);
    const NotchViewModel* first = &model(1);
    coordinator().setShowOnAllDisplays(true);
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(&model(1), first) << "the first notch is kept, not rebuilt";
    // Two surfaces at start plus one new one for display 2; display 1's is not rebuilt.
    EXPECT_EQ(surfaces_.created, 3);
}

TEST_F(Coordinator, PrefersADisplayWithACameraHousing) {
    screens_.list = {left, test::fakeDisplay(3, {1440, 0, 1512, 982}, false, 37)};
    // The setting is stored before the coordinator is rebuilt, so start() reads it.
    store_.set("showOnAllDisplays", false);
    makeCoordinator();
    coordinator().start();
    // With a single notch, display 3 wins over the main display 1.
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(coordinator().primaryController(), coordinator().controllers().at(3).get());
}

TEST_F(Coordinator, ThePrimaryControllerIsTheMainDisplaysWithoutAHousing) {
    // The main flag, not the list order, decides the primary notch.
    screens_.list = {right, left};
    makeCoordinator();
    coordinator().start();
    EXPECT_EQ(coordinator().primaryController()->displayID(), 1u);
}

TEST_F(Coordinator, UnpluggingADisplayClosesItsNotchAndPluggingItBackMakesANewClosedOne) {
    coordinator().start();
    coordinator().setDemoLiveActivity(true);
    // Opened before unplugging, so the test can see the replugged notch comes back closed.
    model(2).expand();
    screens_.change({left});
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(surfaces_.closed, 1);
    screens_.change({left, right});
    EXPECT_FALSE(model(2).isExpanded());
    EXPECT_EQ(model(2).liveActivity(), LiveActivity::demo) << "with the current live activity";
}

TEST_F(Coordinator, ADisplayThatMovesMovesItsNotch) {
    coordinator().start();
    const NotchViewModel* before = &model(2);
    DisplayInfo moved = right;
    moved.measurements.frame = {1440, 0, 1920, 1080};
    moved.measurements.visibleFrame = {1440, 0, 1920, 1048};
    screens_.change({left, moved});
    EXPECT_EQ(&model(2), before);
    // 1440 + (1920 − 648) / 2 = 2076 and 1080 − 224 = 856; the model stays the same object while
    // its frame follows the display.
    EXPECT_EQ(panel(2).frame, (Rect{2076, 856, 648, 224}));
    // A display without a housing gets the 190 by 32 substitute notch.
    EXPECT_EQ(model(2).geometry().notchSize, (Size{190, 32}));
}

TEST_F(Coordinator, PointerMovementsReachEveryNotchAndOpenOnlyTheOneUnderThePointer) {
    coordinator().start();
    // (720, 895) lies inside display 1's panel, 396 to 1044 across and 676 to 900 up.
    pointer_.moveTo({720, 895});
    EXPECT_FALSE(panel(1).ignoresMouseEvents()) << "the body takes clicks under the pointer";
    EXPECT_TRUE(panel(2).ignoresMouseEvents());
    // 150 ms of hovering opens it; display 2 is untouched.
    clock_.advance(150ms);
    EXPECT_TRUE(model(1).isExpanded());
    EXPECT_FALSE(model(2).isExpanded());
    pointer_.moveTo({100, 100});
    EXPECT_TRUE(panel(1).ignoresMouseEvents());
    // 220 ms after the pointer leaves, the notch is closed.
    clock_.advance(220ms);
    EXPECT_FALSE(model(1).isExpanded());
}

TEST_F(Coordinator, TheClickFlagChangesOnlyWhenItMust) {
    coordinator().start();
    const int before = surfaces_.inputChanges;
    // Fifty moves far from both notches leave every panel ignoring the mouse, so the input flag is
    // never set again.
    for (int x = 0; x < 50; ++x) {
        pointer_.moveTo({100.0 + x, 100});
    }
    EXPECT_EQ(surfaces_.inputChanges, before);
}

TEST_F(Coordinator, AnOpenMenuHoldsTheNotchUntilItCloses) {
    coordinator().start();
    coordinator().setMenuOpen(true);
    pointer_.moveTo({720, 895});
    // A full second of hovering opens nothing while the menu is open.
    clock_.advance(1s);
    EXPECT_FALSE(model(1).isExpanded());
    coordinator().setMenuOpen(false);
    clock_.advance(150ms);
    EXPECT_TRUE(model(1).isExpanded()) << "the hover delay starts where the pointer is";
}

TEST_F(Coordinator, TransientsReachEveryNotch) {
    coordinator().start();
    // One transient goes to every notch, not only the primary.
    coordinator().showTransient(TransientActivity::charging(0.5, 30));
    EXPECT_TRUE(model(1).hasTransient());
    EXPECT_TRUE(model(2).hasTransient());
}

TEST_F(Coordinator, SettingsRequestsCount) {
    // Counted even before start().
    coordinator().openSettings();
    coordinator().openSettings();
    EXPECT_EQ(coordinator().settingsRequests(), 2);
}

TEST_F(Coordinator, StopClosesEveryNotchAndStopsWatching) {
    coordinator().start();
    // The second start() is ignored: services start once, with two notches.
    coordinator().start();
    EXPECT_EQ(services_.started, std::vector<long>{2}) << "services start once, after the notches";
    coordinator().stop();
    EXPECT_EQ(services_.started, std::vector<long>{2});
    EXPECT_EQ(services_.stopped, 1);
    EXPECT_TRUE(coordinator().controllers().empty());
    EXPECT_EQ(surfaces_.closed, 2);
    EXPECT_FALSE(pointer_.started);
    // A stopped coordinator no longer reacts to screen changes.
    screens_.change({left});
    EXPECT_TRUE(coordinator().controllers().empty());
}

TEST_F(Coordinator, TheServicesStatesRankTheWingsOnEveryNotchAndHearTheWinner) {
    coordinator().start();
    // At start the services hear the winner of all-false inputs, which is none.
    EXPECT_EQ(services_.chosen.back(), std::nullopt);
    services_.inputs.pinCPU = true;
    services_.inputs.mediaPlaying = true;
    // CPU and music on: music ranks higher, and every notch and the services get it.
    coordinator().refreshLiveActivity(false);
    EXPECT_EQ(model(1).liveActivity(), LiveActivity::nowPlaying);
    EXPECT_EQ(model(2).liveActivity(), LiveActivity::nowPlaying);
    EXPECT_EQ(services_.chosen.back(), LiveActivity::nowPlaying);
    services_.inputs = {};
    // The demo flag is set on the coordinator itself, so it wins though the services report
    // nothing.
    coordinator().setDemoLiveActivity(true);
    EXPECT_EQ(services_.chosen.back(), LiveActivity::demo) << "the demo flag is the notch's own";
    const std::size_t rankings = services_.chosen.size();
    coordinator().stop();
    // After stop() a refresh ranks nothing and tells the services nothing.
    coordinator().refreshLiveActivity(true);
    EXPECT_EQ(services_.chosen.size(), rankings) << "a stopped notch ranks nothing";
}

// Without any command target: the commands of the notch itself still work, the others are
// ignored with a word on the debug log.
TEST_F(Coordinator, URLCommandsWithoutTargetsStillReachTheNotch) {
    coordinator().start();
    test::LogCapture log;
    // Only the tab and settings commands reach something in this fixture; the four others have no
    // target.
    for (const char* url : {"orlet://awake/on", "orlet://timer/5", "orlet://look/ember",
                            "orlet://welcome", "orlet://tab/weather", "orlet://settings/general"}) {
        coordinator().handle(QUrl(QString::fromUtf8(url)));
    }
    EXPECT_TRUE(model(1).isExpanded());
    EXPECT_EQ(model(1).selectedTab(), NotchTab::weather);
    EXPECT_FALSE(model(2).isExpanded()) << "commands act on the primary notch";
    EXPECT_EQ(coordinator().settingsRequests(), 1);
    // The settings command both counts a request and stores the pane name in the defaults.
    EXPECT_EQ(store_.string("settings.pane"), "general");
    QStringList ignored;
    for (const auto& line : log.lines()) {
        // Only debug lines that mention "ignored" are collected, in the order the commands came.
        if (line.type == QtDebugMsg && line.message.contains(QLatin1String("ignored"))) {
            ignored << line.message;
        }
    }
    EXPECT_EQ(ignored, (QStringList{"URL command \"awake\" ignored: no keep-awake service",
                                    "URL command \"timer\" ignored: no focus timer",
                                    "URL command \"look\" ignored: no appearance",
                                    "URL command \"welcome\" ignored: no welcome window"}));
}

TEST_F(Coordinator, NoDisplaysMeansNoNotches) {
    screens_.list.clear();
    makeCoordinator();
    // With no displays, start() makes nothing and a transient has no notch to reach.
    coordinator().start();
    coordinator().showTransient(TransientActivity::charging(0.5, 30));
    EXPECT_EQ(coordinator().primaryController(), nullptr);
}

// As under Xwayland: movements are reported only over the process's own windows, and the
// server keeps the last position it saw when the pointer goes over a native window.
class CoordinatorNotSeeingLeaves : public Coordinator {
protected:
    CoordinatorNotSeeingLeaves() {
        // The fake pointer stops reporting leaving before start(); hovering then opens notch 1
        // after 150 ms.
        pointer_.leaving = false;
        coordinator().start();
        pointer_.moveTo(overNotch);
        clock_.advance(150ms);
    }

    // The pointer goes over a native window: no movement reaches the process.
    void jumpAwayUnseen() { pointer_.overOtherWindow = true; }

    // Inside display 1's panel, just below its top edge.
    const Point overNotch{720, 895};
};

TEST_F(CoordinatorNotSeeingLeaves,
       AnOpenNotchClosesOnlyWhenIdleAndTheServerHasThePointerElsewhere) {
    enum class Hold { nothing, menu, pin };
    struct Case {
        const char* name;
        bool seesLeaving;
        bool jumpsAway;
        Hold hold;
        bool closes;
    };
    const Case cases[] = {
        {"a jump to a native window closes it", false, true, Hold::nothing, true},
        {"the pointer resting over it keeps it open", false, false, Hold::nothing, false},
        {"a menu or a drag out holds it", false, true, Hold::menu, false},
        {"a pinned notch stays", false, true, Hold::pin, false},
        {"where leaving is seen, the normal rules alone apply", true, true, Hold::nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the coordinator with the pointer flags reset, so nothing carries over
        // from the case before.
        pointer_.leaving = c.seesLeaving;
        pointer_.overOtherWindow = false;
        coordinator().stop();
        coordinator().start();
        pointer_.moveTo(overNotch);
        clock_.advance(150ms);
        ASSERT_TRUE(model(1).isExpanded());
        if (c.hold == Hold::menu) {
            // Held by the open menu or the pin, which the case expects to outlast the idle wait.
            coordinator().setMenuOpen(true);
        } else if (c.hold == Hold::pin) {
            model(1).setPinnedOpen(true);
        }
        if (c.jumpsAway) {
            jumpAwayUnseen();
        }
        // Measured from the opening, the last thing seen.
        clock_.advance(NotchCoordinator::idleClose - 1ms);
        EXPECT_TRUE(model(1).isExpanded());
        clock_.advance(1ms);
        EXPECT_EQ(model(1).isExpanded(), !c.closes);
        clock_.advance(10s);
        // Ten more seconds settle it: a held notch stays open and a closed one stays closed.
        EXPECT_EQ(model(1).isExpanded(), !c.closes) << "later checks change nothing";
        if (c.closes) {
            // A notch closed this way also ends its hover and lets clicks pass, so hovering again
            // can reopen it.
            EXPECT_FALSE(model(1).isHovering());
            EXPECT_TRUE(panel(1).ignoresMouseEvents());
        }
        // Releases the menu hold before the next case.
        coordinator().setMenuOpen(false);
    }
}

TEST_F(CoordinatorNotSeeingLeaves, EachMovementRestartsTheWaitAndTheNotchReopensWhenHoveredAgain) {
    for (int step = 0; step < 4; ++step) {
        // Four moves one second apart, each over the notch, restart the idle wait each time.
        clock_.advance(1s);
        pointer_.moveTo({overNotch.x + step, overNotch.y});
    }
    jumpAwayUnseen();
    // Counted from the last of those moves.
    clock_.advance(NotchCoordinator::idleClose - 1ms);
    EXPECT_TRUE(model(1).isExpanded());
    clock_.advance(1ms);
    EXPECT_FALSE(model(1).isExpanded());

    pointer_.overOtherWindow = false;
    pointer_.moveTo(overNotch);
    clock_.advance(150ms);
    // Hovering again reopens it after the usual 150 ms.
    EXPECT_TRUE(model(1).isExpanded()) << "the notch knows the pointer had left";
}

TEST_F(CoordinatorNotSeeingLeaves, ANotchOpenedWithoutThePointerClosesOnceTheServerHasItElsewhere) {
    // The hover-opened notch from the fixture is closed first, and the pointer leaves for a native
    // window.
    model(1).collapse();
    pointer_.moveTo({100, 100});
    jumpAwayUnseen();
    clock_.advance(10s);
    // Opened without the pointer, the notch's wait starts at this expansion, not at the last
    // movement ten seconds before.
    model(2).expand();
    clock_.advance(NotchCoordinator::idleClose - 1ms);
    EXPECT_TRUE(model(2).isExpanded());
    clock_.advance(1ms);
    EXPECT_FALSE(model(2).isExpanded());
}

TEST(ScreenCoordinates, FlipsAroundThePrimaryDisplay) {
    const ScreenCoordinates coordinates(QRect(0, 0, 1440, 900));
    // y flips around the primary's height of 900: 900 − 0 = 900.
    EXPECT_EQ(coordinates.toNotch(QPointF(720, 0)), (Point{720, 900}));
    // A display right of the primary one, 100 px lower in Qt's terms.
    EXPECT_EQ(coordinates.toNotch(QRectF(1440, 100, 1280, 800)), (Rect{1440, 0, 1280, 800}));
    EXPECT_EQ(coordinates.toQt(Rect{1440, 0, 1280, 800}), QRectF(1440, 100, 1280, 800));
    // Qt y = 900 − (676 + 224) = 0, so the panel frame from the first coordinator test sits at the
    // top in Qt's terms.
    EXPECT_EQ(coordinates.toQt(Rect{396, 676, 648, 224}), QRectF(396, 0, 648, 224));
}

} // namespace
} // namespace orlet
