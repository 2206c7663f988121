// The notch as native layer-shell panels on a private headless sway: where they sit, how the
// pointer opens and closes them, where clicks go, and outputs that come and go. One sway, one
// Orlet and one pointer serve every case, in order.
#include "WaylandDesktop.h"

#include "NotchPixels.h"
#include "WaylandNotchSession.h"

#include <gtest/gtest.h>
#include <string>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

const WaylandDesktop::Output first{"HEADLESS-1", 0, 0, 1280, 800};
const WaylandDesktop::Output second{"HEADLESS-2", 1280, 0, 1024, 768};

int middle(const WaylandDesktop::Output& output) {
    return output.x + output.width / 2;
}

struct Peers {
    std::string skip;
    std::unique_ptr<WaylandNotchSession> session;
};

Peers& peers() {
    static Peers instance;
    return instance;
}

std::string extent(const WaylandDesktop::Output& right) {
    return std::to_string(right.x + right.width) + "x" + std::to_string(right.height);
}

class WaylandNotchDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Peers& p = peers();
        if (auto missing = WaylandDesktop::missingTools()) {
            p.skip = *missing;
            return;
        }
        auto desktop = WaylandDesktop::startSway(first);
        if (!desktop) {
            p.skip = "sway did not start";
            return;
        }
        // The window below the notch fills the first output, as sway tiles it.
        p.session = std::make_unique<WaylandNotchSession>(
            std::move(desktop),
            WaylandNotchSession::Programs{ORLET_APP_PATH, ORLET_CLICK_WINDOW_PATH,
                                          ORLET_WAYLAND_POINTER_PATH},
            extent(first), std::vector<std::string>{},
            Environment{{"QT_LOGGING_RULES", "com.brambleowl.orlet.app.info=true"}});
    }

    static void TearDownTestSuite() { peers().session.reset(); }

    void SetUp() override {
        if (!peers().skip.empty()) {
            GTEST_SKIP() << peers().skip;
        }
        ASSERT_TRUE(session().ready());
    }

    static WaylandNotchSession& session() { return *peers().session; }

    static void step(const std::string& line) { ASSERT_TRUE(session().step(line)); }

    // Waits for the desktop to look as `looks` says; the last screenshot tells why not.
    static ::testing::AssertionResult looks(const std::function<bool(const Image&)>& check) {
        std::optional<Image> image;
        if (eventually([&] {
                image = session().desktop().screenshot();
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
    const std::string err = session().orlet().err();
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
    EXPECT_TRUE(session().window().waitForOut("press " + std::to_string(besideX) + " 12"))
        << session().window().out();
    step("click " + std::to_string(middle(first)) + " 4");
    step("jump " + std::to_string(middle(first)) + " 600");
    EXPECT_EQ(session().window().out().find("press " + std::to_string(middle(first))),
              std::string::npos)
        << session().window().out();
    EXPECT_TRUE(looks([](const Image& image) { return isClosedAt(image, middle(first)); }));
}

TEST_F(WaylandNotchDesktop, AnOutputThatComesGetsANotchOfItsOwnThatThePointerOpensAlone) {
    ASSERT_TRUE(session().desktop().addOutput(second));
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

    EXPECT_TRUE(session().orlet().running()) << session().orlet().err();
}

TEST_F(WaylandNotchDesktop, AtScaleTwoTheNotchKeepsItsSizeOnTheDesktopInTwiceThePixels) {
    ASSERT_TRUE(session().desktop().command("output " + second.name + " scale 2"));
    std::optional<Image> shot;
    const bool drawn = eventually([&] {
        shot = session().desktop().screenshot(second.name);
        if (!shot || shot->width() != second.width) {
            return false;
        }
        // Half as wide on the desktop, the output still has its 1024 pixels; the body covers
        // twice its width in them, centred, and no more.
        const int width = shot->blackRunWidth(2 * closedRow, second.width / 2);
        return width >= 2 * closedNarrowest && width <= 2 * closedWidest &&
               !shot->isBlack(second.width / 2, 2 * openRow);
    });
    EXPECT_TRUE(drawn) << (shot ? std::to_string(shot->width()) + " wide, body " +
                                      std::to_string(
                                          shot->blackRunWidth(2 * closedRow, second.width / 2))
                                : std::string("no screenshot"));
    // A buffer of the wrong size or scale would be refused by sway and end the connection.
    EXPECT_TRUE(session().orlet().running()) << session().orlet().err();
}

// Last: the session ends.
TEST_F(WaylandNotchDesktop, WhenTheCompositorEndsOrletEndsWithItInsteadOfLingeringUnseen) {
    session().desktop().command("exit"); // sway may be gone before it answers
    const auto exit = session().orlet().waitForExit(10s);
    ASSERT_TRUE(exit) << "Orlet still runs without its compositor\n" << session().orlet().err();
    // Qt's Wayland platform or Orlet's own panel connection, whichever sees it first.
    EXPECT_EQ(exit->code, 1) << session().orlet().err();
}

} // namespace
} // namespace orlet::test
