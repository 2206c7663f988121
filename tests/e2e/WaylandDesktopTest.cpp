// The notch as native layer-shell panels on a private headless sway: where they sit, how the
// pointer opens and closes them, where clicks go, and outputs that come and go. One sway, one
// Orlet and one pointer serve every case, in order.
#include "WaylandDesktop.h"

#include "OrletHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

// Widths of the black body in a screenshot, ears and anti-aliased edges included: closed about
// 190 + 2 x 6, open about 560 + 2 x 16; rows inside the closed body and inside only the open one.
constexpr int closedNarrowest = 184;
constexpr int closedWidest = 208;
constexpr int openNarrowest = 550;
constexpr int openWidest = 600;
constexpr int closedRow = 5;
constexpr int openRow = 160;

const WaylandDesktop::Output first{"HEADLESS-1", 0, 0, 1280, 800};
const WaylandDesktop::Output second{"HEADLESS-2", 1280, 0, 1024, 768};

int middle(const WaylandDesktop::Output& output) {
    return output.x + output.width / 2;
}

bool isClosedAt(const Image& image, int x) {
    const int width = image.blackRunWidth(closedRow, x);
    return width >= closedNarrowest && width <= closedWidest && !image.isBlack(x, openRow);
}

bool isOpenAt(const Image& image, int x) {
    const int width = image.blackRunWidth(openRow, x);
    return width >= openNarrowest && width <= openWidest;
}

struct Peers {
    std::string skip;
    std::unique_ptr<WaylandDesktop> desktop;
    std::unique_ptr<OrletHome> home;
    std::unique_ptr<BackgroundProcess> window;
    std::unique_ptr<BackgroundProcess> orlet;
    std::unique_ptr<BackgroundProcess> pointer;
    int steps = -1; ///< where the pointer's steps are written
    int done = 0;
};

Peers& peers() {
    static Peers instance;
    return instance;
}

class WaylandNotchDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Peers& p = peers();
        if (auto missing = WaylandDesktop::missingTools()) {
            p.skip = *missing;
            return;
        }
        p.desktop = WaylandDesktop::startSway(first);
        if (!p.desktop) {
            p.skip = "sway did not start";
            return;
        }
        // A native window below the notch, filling the first output.
        p.window = p.desktop->launch({ORLET_CLICK_WINDOW_PATH},
                                     {{"QT_QPA_PLATFORM", "wayland"}, {"HOME", "/tmp"}});
        int pipe[2] = {-1, -1};
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            p.skip = "no pipe";
            return;
        }
        Environment pointerEnvironment = p.desktop->environment();
        p.pointer = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{ORLET_WAYLAND_POINTER_PATH, extent(first)}, pointerEnvironment,
            pipe[0]);
        ::close(pipe[0]);
        p.steps = pipe[1];
        p.home = std::make_unique<OrletHome>();
        Environment environment = p.home->environment();
        const Environment desktop = p.desktop->environment();
        environment.insert(desktop.begin(), desktop.end());
        environment["ORLET_REPORT_STARTUP"] = "1";
        environment["QT_LOGGING_RULES"] = "com.brambleowl.orlet.app.info=true";
        p.orlet = std::make_unique<BackgroundProcess>(std::vector<std::string>{ORLET_APP_PATH},
                                                      environment);
    }

    static void TearDownTestSuite() {
        Peers& p = peers();
        if (p.steps >= 0) {
            ::close(p.steps);
        }
        p.orlet.reset();
        p.pointer.reset();
        p.window.reset();
        p.desktop.reset();
        p.home.reset();
    }

    void SetUp() override {
        if (!peers().skip.empty()) {
            GTEST_SKIP() << peers().skip;
        }
        Peers& p = peers();
        ASSERT_TRUE(p.orlet->waitForErr("first frame after", 20s)) << p.orlet->err();
        ASSERT_TRUE(p.window->waitForOut("shown")) << p.window->err();
        ASSERT_TRUE(p.pointer->waitForOut("ready")) << p.pointer->err();
    }

    static std::string extent(const WaylandDesktop::Output& right) {
        return std::to_string(right.x + right.width) + "x" + std::to_string(right.height);
    }

    // One pointer step, done once the compositor has it.
    static void step(const std::string& line) {
        Peers& p = peers();
        const std::string text = line + "\n";
        ASSERT_EQ(::write(p.steps, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ++p.done;
        ASSERT_TRUE(p.pointer->waitForOut("done " + std::to_string(p.done))) << p.pointer->err();
    }

    // Waits for the desktop to look as `looks` says; the last screenshot tells why not.
    static ::testing::AssertionResult looks(const std::function<bool(const Image&)>& check) {
        std::optional<Image> image;
        if (eventually([&] {
                image = peers().desktop->screenshot();
                return image && check(*image);
            })) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure();
        if (!image) {
            return failure << "grim took no screenshot";
        }
        failure << "screenshot " << image->width() << "x" << image->height() << ", black in row "
                << closedRow << ":";
        for (const orlet::test::Run& run : image->blackRuns(closedRow)) {
            failure << " " << run.width << " from " << run.x;
        }
        failure << "; row " << openRow << ":";
        for (const orlet::test::Run& run : image->blackRuns(openRow)) {
            failure << " " << run.width << " from " << run.x;
        }
        return failure;
    }
};

TEST_F(WaylandNotchDesktop, TheBackendIsChosenAndLoggedOnceAndAClosedNotchSitsAtTheTopMiddle) {
    const std::string err = peers().orlet->err();
    const std::string chosen = "Notch panels on Wayland: the compositor offers wlr-layer-shell";
    ASSERT_NE(err.find(chosen), std::string::npos) << err;
    EXPECT_EQ(err.find(chosen), err.rfind(chosen));
    EXPECT_TRUE(looks([](const Image& image) {
        // Nothing black in the panel beside the body: the rest of it is clear.
        const PixelRect panel{middle(first) - 324, 0, 648, 224};
        const PixelRect body{middle(first) - 110, 0, 220, 40};
        return isClosedAt(image, middle(first)) &&
               image.blackPixelsInside(panel) == image.blackPixelsInside(body);
    }));
}

TEST_F(WaylandNotchDesktop, AJumpOntoTheNotchOpensItAndAFastExitClosesIt) {
    step("jump " + std::to_string(middle(first)) + " 4");
    EXPECT_TRUE(looks([](const Image& image) { return isOpenAt(image, middle(first)); }));
    step("jump " + std::to_string(middle(first)) + " 600");
    EXPECT_TRUE(looks([](const Image& image) { return isClosedAt(image, middle(first)); }));
}

TEST_F(WaylandNotchDesktop, AClickBesideTheBodyReachesTheWindowBelowAndOneOnTheBodyDoesNot) {
    // Inside the panel's 648 x 224, well away from the closed body and its hot strip.
    const int besideX = middle(first) - 300;
    step("click " + std::to_string(besideX) + " 12");
    EXPECT_TRUE(peers().window->waitForOut("press " + std::to_string(besideX) + " 12"))
        << peers().window->out();
    step("click " + std::to_string(middle(first)) + " 4");
    step("jump " + std::to_string(middle(first)) + " 600");
    EXPECT_EQ(peers().window->out().find("press " + std::to_string(middle(first))),
              std::string::npos)
        << peers().window->out();
    EXPECT_TRUE(looks([](const Image& image) { return isClosedAt(image, middle(first)); }));
}

TEST_F(WaylandNotchDesktop, AnOutputThatComesGetsANotchOfItsOwnThatThePointerOpensAlone) {
    ASSERT_TRUE(peers().desktop->addOutput(second));
    EXPECT_TRUE(looks([](const Image& image) {
        return image.width() == second.x + second.width && isClosedAt(image, middle(first)) &&
               isClosedAt(image, middle(second));
    }));
    // The pointer reaches the new notch alone.
    step("extent " + std::to_string(second.x + second.width) + " " + std::to_string(first.height));
    step("jump " + std::to_string(middle(second)) + " 4");
    EXPECT_TRUE(looks([](const Image& image) {
        return isOpenAt(image, middle(second)) && isClosedAt(image, middle(first));
    }));
    step("jump " + std::to_string(middle(second)) + " 600");
    EXPECT_TRUE(looks([](const Image& image) { return isClosedAt(image, middle(second)); }));

    EXPECT_TRUE(peers().orlet->running()) << peers().orlet->err();
}

TEST_F(WaylandNotchDesktop, AtScaleTwoTheNotchKeepsItsSizeOnTheDesktopInTwiceThePixels) {
    ASSERT_TRUE(peers().desktop->command("output " + second.name + " scale 2"));
    std::optional<Image> shot;
    const bool drawn = eventually([&] {
        shot = peers().desktop->screenshot(second.name);
        if (!shot || shot->width() != second.width) {
            return false;
        }
        // Half as wide on the desktop, the output still has its 1024 pixels; the body covers
        // twice its width in them, centred, and no more.
        const int width = shot->blackRunWidth(2 * closedRow, second.width / 2);
        return width >= 2 * closedNarrowest && width <= 2 * closedWidest &&
               !shot->isBlack(second.width / 2, 2 * openRow);
    });
    // Drawn in those pixels, not doubled from half as many by the compositor: the body's
    // anti-aliased edges and corners change within 2 x 2 squares, which doubling never does.
    int detailed = 0;
    for (int y = 0; shot && y + 1 < 2 * 30; y += 2) {
        for (int x = second.width / 2 - 250; x + 1 < second.width / 2 + 250; x += 2) {
            const std::uint32_t corner = shot->rgb(x, y);
            detailed += shot->rgb(x + 1, y) != corner || shot->rgb(x, y + 1) != corner ||
                                shot->rgb(x + 1, y + 1) != corner
                            ? 1
                            : 0;
        }
    }
    EXPECT_GE(detailed, 20);
    EXPECT_TRUE(drawn) << (shot ? std::to_string(shot->width()) + " wide, body " +
                                      std::to_string(
                                          shot->blackRunWidth(2 * closedRow, second.width / 2))
                                : std::string("no screenshot"));
    EXPECT_TRUE(peers().orlet->running()) << peers().orlet->err();
}

// Last: the session ends.
TEST_F(WaylandNotchDesktop, WhenTheCompositorEndsOrletEndsWithItInsteadOfLingeringUnseen) {
    peers().desktop->command("exit"); // sway may be gone before it answers
    const auto exit = peers().orlet->waitForExit(10s);
    ASSERT_TRUE(exit) << "Orlet still runs without its compositor\n" << peers().orlet->err();
    // Qt's Wayland platform or Orlet's own panel connection, whichever sees it first.
    EXPECT_EQ(exit->code, 1) << peers().orlet->err();
}

} // namespace
} // namespace orlet::test
