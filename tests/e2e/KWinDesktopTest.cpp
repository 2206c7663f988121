// The notch as native layer-shell panels on a private KWin (its virtual backend, the pointer
// through its fake input). KWin takes no screenshots here, so the notch is found by where clicks
// go: a native window fills the output below it and says which presses reach it, and Orlet logs
// when the notch opens and closes. One KWin, one Orlet and one pointer serve every case, in order.
#include "WaylandDesktop.h"
#include "WaylandNotchSession.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace orlet::test {
namespace {

constexpr int width = 1280;
constexpr int height = 800;
constexpr int middle = width / 2;
// Far from the notch: a click here always reaches the window, and moving here leaves fast.
constexpr int awayX = 100;
constexpr int awayY = 400;

std::unique_ptr<WaylandNotchSession>& session() {
    static std::unique_ptr<WaylandNotchSession> instance;
    return instance;
}

std::string& skip() {
    static std::string reason;
    return reason;
}

int count(const std::string& text, const std::string& needle) {
    int found = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++found;
    }
    return found;
}

std::string press(int x, int y) {
    return "press " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class KWinNotchDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (auto missing = WaylandDesktop::missingKWin()) {
            skip() = *missing;
            return;
        }
        auto desktop = WaylandDesktop::startKWin(width, height);
        if (!desktop) {
            skip() = "kwin_wayland did not start";
            return;
        }
        session() = std::make_unique<WaylandNotchSession>(
            std::move(desktop),
            WaylandNotchSession::Programs{ORLET_APP_PATH, ORLET_CLICK_WINDOW_PATH,
                                          ORLET_WAYLAND_POINTER_PATH},
            std::to_string(width) + "x" + std::to_string(height),
            std::vector<std::string>{"--fill"},
            Environment{{"QT_LOGGING_RULES", "com.brambleowl.orlet.app.debug=true"}});
    }

    static void TearDownTestSuite() { session().reset(); }

    void SetUp() override {
        if (!skip().empty()) {
            GTEST_SKIP() << skip();
        }
        ASSERT_TRUE(session()->ready()) << session()->desktop().log();
    }

    static int opened() { return count(session()->orlet().err(), "The notch opens"); }
    static int closed() { return count(session()->orlet().err(), "The notch closes"); }

    // Whether a click at x, y reaches the window: a later click far away that does reach it
    // shows the first one would have arrived by then. `there` runs before the pointer leaves.
    static ::testing::AssertionResult
    reachesWindow(int x, int y, const std::function<::testing::AssertionResult()>& there = {}) {
        BackgroundProcess& window = session()->window();
        const int before = count(window.out(), press(x, y));
        const int awayBefore = count(window.out(), press(awayX, awayY));
        if (auto done = session()->step("click " + std::to_string(x) + " " + std::to_string(y));
            !done) {
            return done;
        }
        if (there) {
            if (auto done = there(); !done) {
                return done;
            }
        }
        if (auto done =
                session()->step("click " + std::to_string(awayX) + " " + std::to_string(awayY));
            !done) {
            return done;
        }
        if (!eventually([&] { return count(window.out(), press(awayX, awayY)) > awayBefore; })) {
            return ::testing::AssertionFailure() << "no click reaches the window:\n"
                                                 << window.out();
        }
        if (count(window.out(), press(x, y)) == before) {
            return ::testing::AssertionFailure() << "taken by the notch";
        }
        return ::testing::AssertionSuccess() << "reaches the window";
    }

    // Waits for the notch to have opened `times` times in all.
    static ::testing::AssertionResult openedTimes(int times) {
        if (eventually([&] { return opened() == times; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << opened() << " openings, not " << times << "\n"
                                             << session()->orlet().err();
    }

    // Waits for every opening to have closed again.
    static ::testing::AssertionResult closedAgain() {
        if (eventually([] { return closed() == opened(); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << opened() << " openings, " << closed() << " closings\n"
               << session()->orlet().err();
    }
};

TEST_F(KWinNotchDesktop, TheBackendIsChosenAndLoggedOnce) {
    const std::string err = session()->orlet().err();
    const std::string chosen = "Notch panels on Wayland: the compositor offers wlr-layer-shell";
    ASSERT_NE(err.find(chosen), std::string::npos) << err;
    EXPECT_EQ(err.find(chosen), err.rfind(chosen));
}

TEST_F(KWinNotchDesktop, TheClosedNotchTakesClicksOnItsBodyAtTheTopMiddleAndNoneBesideOrBelow) {
    // The closed body with its ears is about 200 wide and 32 high; the panel around it, 648 x
    // 224, passes everything else through. A click on the body leaves the pointer there, so
    // the notch opens before the pointer leaves: the next case starts closed again.
    struct Case {
        int x;
        int y;
        bool reaches;
    };
    const Case cases[] = {
        {middle - 300, 12, true}, {middle - 200, 12, true}, {middle - 150, 12, true},
        {middle - 80, 12, false}, {middle, 4, false},       {middle + 80, 12, false},
        {middle + 150, 12, true}, {middle + 300, 12, true}, {middle, 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const int openings = opened() + 1;
        const auto reaches =
            c.reaches ? reachesWindow(c.x, c.y)
                      : reachesWindow(c.x, c.y, [openings] { return openedTimes(openings); });
        EXPECT_EQ(static_cast<bool>(reaches), c.reaches) << reaches.message();
        ASSERT_TRUE(closedAgain());
    }
}

TEST_F(KWinNotchDesktop, AJumpOntoTheNotchOpensItAndAFastExitClosesIt) {
    // Inside the open body, outside the closed one.
    const int besideX = middle - 200;
    ASSERT_TRUE(session()->step("jump " + std::to_string(middle) + " 4"));
    ASSERT_TRUE(openedTimes(closed() + 1));
    // Open, the body takes the click; the move away after it is a fast exit.
    EXPECT_FALSE(reachesWindow(besideX, 12));
    ASSERT_TRUE(closedAgain());
    // Closed again, the click passes through once more.
    EXPECT_TRUE(reachesWindow(besideX, 12));
    EXPECT_TRUE(session()->orlet().running()) << session()->orlet().err();
}

} // namespace
} // namespace orlet::test
