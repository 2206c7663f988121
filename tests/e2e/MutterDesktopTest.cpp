// The notch's X11 window under GNOME's Wayland compositor, mutter, where it runs through
// Xwayland: clicks beside the body reach the native window below, the window follows the body,
// and an open notch closes once the pointer jumped away where no X11 client sees it.
#include "MutterDesktop.h"

#include "ChildProcess.h"
#include "OrletHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace orlet::test {

void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 1440;
constexpr int screenHeight = 900;
// The closed body (190 + 2 x 6 ears, 24 high), and the open notch's window: the whole panel, its
// shadow reaching past it.
constexpr PixelRect closedWindow{(screenWidth - 202) / 2, 0, 202, 24};
constexpr PixelRect openWindow{(screenWidth - 648) / 2, 0, 648, 224};
// Far from the notch.
constexpr int awayX = screenWidth - 100;
constexpr int awayY = screenHeight - 100;

std::string press(int x, int y) {
    return "press 1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// One mutter for every case: it takes seconds to start.
class GnomeWaylandDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!MutterDesktop::missingTools()) {
            desktop_ = MutterDesktop::start(screenWidth, screenHeight);
        }
    }
    static void TearDownTestSuite() { desktop_.reset(); }

    void SetUp() override {
        if (const auto missing = MutterDesktop::missingTools()) {
            GTEST_SKIP() << "no mutter: " << *missing;
        }
        // A native Wayland application fills the screen below the notch.
        below_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/python3", ORLET_GTK_CLICK_WINDOW},
            desktop_->waylandEnvironment());
        ASSERT_TRUE(below_->waitForOut("ready\n", 20s)) << below_->err() << desktop_->log();
        // Full screen is a state first and a size a moment later: clicks land where they are
        // aimed once the window fills the screen.
        ASSERT_TRUE(eventually(
            [&] {
                desktop_->click(awayX, awayY);
                return below_->waitForOut(press(awayX, awayY), 1s);
            },
            20s))
            << below_->out();
        settled_ = below_->out().size();
        Environment environment = desktop_->x11Environment();
        const Environment own = home_.environment();
        for (const auto& [key, value] : own) {
            environment[key] = value;
        }
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["ORLET_REPORT_STARTUP"] = "1";
        orlet_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{ORLET_APP_PATH},
                                                     environment);
        // The compositor takes the window's input shape with a frame drawn after it.
        ASSERT_TRUE(orlet_->waitForErr("first frame", 20s)) << orlet_->err();
        ASSERT_TRUE(windowIs(closedWindow)) << shown() << orlet_->err();
    }

    void TearDown() override {
        orlet_.reset();
        below_.reset();
    }

    std::vector<PixelRect> notches() const {
        std::vector<PixelRect> frames;
        for (const WindowInfo& window : desktop_->x11WindowsNamed("Orlet")) {
            frames.push_back(window.frame);
        }
        return frames;
    }
    bool windowIs(const PixelRect& frame) const {
        return eventually([&] { return notches() == std::vector<PixelRect>{frame}; }, 20s);
    }
    std::string shown() const {
        return "notch windows: " + ::testing::PrintToString(notches()) + "\n";
    }

    static inline std::unique_ptr<MutterDesktop> desktop_;
    OrletHome home_;
    std::unique_ptr<BackgroundProcess> below_;
    std::size_t settled_ = 0; ///< what the window below printed before the test's own clicks
    std::unique_ptr<BackgroundProcess> orlet_;
};

TEST_F(GnomeWaylandDesktop, ClicksBesideTheBodyReachTheNativeWindowAndTheWindowFollowsTheBody) {
    EXPECT_THAT(orlet_->err(), ::testing::HasSubstr("Xwayland: the notch window is only as large"));

    // Beside and below the closed body, where the old window took every click.
    const int besideX = closedWindow.x - 20;
    const int belowY = closedWindow.height + 20;
    desktop_->click(besideX, 10);
    desktop_->click(screenWidth / 2, belowY);
    EXPECT_TRUE(below_->waitForOut(press(screenWidth / 2, belowY))) << below_->out();

    // Hovered, the notch opens and its window grows with it; a click on the open body, outside
    // where the closed one was, is its own.
    desktop_->movePointer(screenWidth / 2, 10);
    ASSERT_TRUE(windowIs(openWindow)) << shown() << orlet_->err();
    desktop_->click(screenWidth / 2 + 150, 185);

    desktop_->click(awayX, awayY);
    ASSERT_TRUE(below_->waitForOut(press(awayX, awayY))) << below_->out();
    EXPECT_EQ(below_->out().substr(settled_),
              press(besideX, 10) + press(screenWidth / 2, belowY) + press(awayX, awayY));
    // Left alone, the notch closes and its window shrinks back to the body.
    EXPECT_TRUE(windowIs(closedWindow)) << shown() << orlet_->err();
}

TEST_F(GnomeWaylandDesktop, TheOpenNotchClosesAfterThePointerJumpsAwayAndSaysHoverIsLimited) {
    desktop_->movePointer(screenWidth / 2, 10);
    ASSERT_TRUE(windowIs(openWindow)) << shown() << orlet_->err();

    // One step onto the native window: no X11 client hears of it, and the server keeps the
    // pointer where it last saw it, over the notch.
    desktop_->movePointer(awayX, awayY);
    EXPECT_TRUE(windowIs(closedWindow)) << shown() << orlet_->err();

    // Back over the notch it opens again: it knows the pointer had left.
    desktop_->movePointer(screenWidth / 2, 10);
    EXPECT_TRUE(windowIs(openWindow)) << shown() << orlet_->err();

    const std::string log = orlet_->err();
    const std::string limited = "Hover is limited on this desktop";
    ASSERT_THAT(log, ::testing::HasSubstr(limited));
    EXPECT_EQ(log.find(limited), log.rfind(limited)) << "said once\n" << log;
}

} // namespace
} // namespace orlet::test
