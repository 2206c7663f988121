/*
 * Drives a NotchCoordinator over two fake displays through a WaylandPointerSource that the tests
 * feed by hand with per-panel entered, moved and left events. It checks that each notch opens and
 * closes on a manual clock. Panel-local positions become notch coordinates with y up through
 * toNotch. Events from a panel the pointer has already left must change nothing. The fixture wires
 * clock, preferences, store, screens and pointer into the coordinator's environment and starts it,
 * so each test only sends events and advances time.
 */
#include "Wayland/WaylandPointerSource.h"

#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Notch/NotchCoordinator.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// Two outputs side by side whose notches hear the pointer only through their panels' events,
// on a manual clock.
class PanelPointer : public testing::Test {
protected:
    // Display 1 spans 0..1280 and display 2 sits to its right from x = 1280; both are 800 high.
    PanelPointer() {
        // Wayland reserves no bar's room for the notch: visible and whole frames are one.
        screens_.list = {test::fakeDisplay(1, {0, 0, 1280, 800}, true, 0, 0),
                         test::fakeDisplay(2, {1280, 0, 1024, 800}, false, 0, 0)};
        // The factory hands out a FakeSurface for every panel, which is what makes the downcast in
        // frame() valid.
        coordinator_ = std::make_unique<NotchCoordinator>(
            NotchCoordinator::Environment{clock_,
                                          preferences_,
                                          store_,
                                          screens_,
                                          pointer_,
                                          [](NotchViewModel&, const DisplayInfo&) {
                                              return std::make_unique<test::FakeSurface>();
                                          },
                                          {},
                                          {},
                                          {},
                                          nullptr,
                                          nullptr});
        // Every member the environment refers to is declared above coordinator_, so all of them
        // are constructed before the body builds and starts it.
        coordinator_->start();
    }

    NotchViewModel& model(std::uint32_t id) { return coordinator_->controllers().at(id)->model(); }
    NotchSurface& panel(std::uint32_t id) { return coordinator_->controllers().at(id)->panel(); }
    // The static_cast relies on the surface factory above making only FakeSurface panels.
    Rect frame(std::uint32_t id) { return static_cast<test::FakeSurface&>(panel(id)).frame; }
    // The middle of a panel's top edge, a few pixels down: on the closed notch.
    static constexpr QPointF onNotch{324, 4};

    // Declaration order is construction order: store_ needs directory_'s path, settings_ needs
    // store_ and loginItem_, and preferences_ needs settings_.
    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    test::NoLoginItem loginItem_;
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    test::FakeScreens screens_;
    WaylandPointerSource pointer_;
    std::unique_ptr<NotchCoordinator> coordinator_;
};

TEST_F(PanelPointer, PanelPixelsBecomeNotchCoordinatesWithYUp) {
    // Worked example: x is 316 + 324 = 640; the panel's top edge is 576 + 224 = 800, and 4 pixels
    // down gives 800 - 4 = 796.
    EXPECT_EQ(WaylandPointerSource::toNotch({316, 576, 648, 224}, {324, 4}), (Point{640, 796}));
}

TEST_F(PanelPointer, EnteringTheNotchOpensItAfter150MsAndLeavingClosesItAfter220Ms) {
    // The address of a local stands for a panel; the source only compares it with other such
    // addresses.
    const int a = 1;
    pointer_.entered(&a, frame(1), onNotch);
    EXPECT_FALSE(panel(1).ignoresMouseEvents())
        << "the body takes clicks once the pointer is there";
    // Stepping 149 ms and then 1 ms pins the open delay at exactly 150 ms.
    clock_.advance(149ms);
    EXPECT_FALSE(model(1).isExpanded());
    clock_.advance(1ms);
    EXPECT_TRUE(model(1).isExpanded());
    EXPECT_FALSE(model(2).isExpanded());

    pointer_.left(&a);
    // Leaving resets the position to the nowhere sentinel and lets clicks through the panel again.
    EXPECT_EQ(pointer_.position(), WaylandPointerSource::nowhere);
    EXPECT_TRUE(panel(1).ignoresMouseEvents());
    // The same split pins the close delay at exactly 220 ms.
    clock_.advance(219ms);
    EXPECT_TRUE(model(1).isExpanded());
    clock_.advance(1ms);
    EXPECT_FALSE(model(1).isExpanded());
}

TEST_F(PanelPointer, AMoveWithinTheOpenBodyKeepsItOpenAndAMoveOffTheHotAreaClosesIt) {
    const int a = 1;
    pointer_.entered(&a, frame(1), onNotch);
    clock_.advance(150ms);
    ASSERT_TRUE(model(1).isExpanded());
    // A point 150 pixels down lies inside the open body, so even a full second later the notch
    // stays open.
    pointer_.moved(&a, frame(1), {324, 150});
    clock_.advance(1s);
    EXPECT_TRUE(model(1).isExpanded());
    // Still on the panel's surface, but below the open body.
    pointer_.moved(&a, frame(1), {324, 223});
    clock_.advance(220ms);
    EXPECT_FALSE(model(1).isExpanded());
}

TEST_F(PanelPointer, EventsOfAPanelThePointerAlreadyLeftChangeNothing) {
    const int a = 1;
    const int b = 2;
    // {10, 200} is on panel 1 but off its notch, so nothing is scheduled to open there.
    pointer_.entered(&a, frame(1), {10, 200});
    pointer_.left(&a);
    pointer_.entered(&b, frame(2), onNotch);
    // Late words from the first panel: the pointer is on the second.
    pointer_.moved(&a, frame(1), onNotch);
    pointer_.left(&a);
    // The late events from panel a must not take the pointer away from b.
    EXPECT_EQ(pointer_.panel(), &b);
    clock_.advance(150ms);
    EXPECT_TRUE(model(2).isExpanded());
    EXPECT_FALSE(model(1).isExpanded());
}

} // namespace
} // namespace orlet
