// The application on private X servers: its windows, what they draw, where clicks go, and how
// it starts, hands over and quits.
#include "ChildProcess.h"
#include "NotchPixels.h"
#include "OrletHome.h"
#include "XDesktop.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace orlet::test {

// Google Test finds this PrintTo by argument-dependent lookup in PixelRect's namespace, so failed
// checks print rects as WxH+X+Y instead of raw bytes; panelOn(leftMonitor), for example, prints
// 648x224+396+0.
void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

namespace {

using namespace std::chrono_literals;
using ::testing::UnorderedElementsAre;

// The size every notch window has while a compositor runs, whether the notch is open or closed;
// panelOn and the frame checks depend on it.
constexpr int panelWidth = 648;
constexpr int panelHeight = 224;

// The closed body with its ears: 190 + 2 x 6.
constexpr int closedBodyWidth = 202;

// The true flag makes the left monitor the primary one, which is the only monitor that keeps a
// notch when showOnAllDisplays is off. The right one starts at x 1440, directly beside it, and has
// a different size, so each notch's centring is checked on its own monitor.
const Monitor leftMonitor{"L", 0, 0, 1440, 900, true};
const Monitor rightMonitor{"R", 1440, 0, 1280, 800};

// Gives the horizontal centre in whole-screen coordinates: 0 + 1440 / 2 = 720 for the left monitor
// and 1440 + 1280 / 2 = 2080 for the right one.
int middle(const Monitor& monitor) {
    return monitor.x + monitor.width / 2;
}

// Where the notch window of a monitor belongs: centred at its top edge.
PixelRect panelOn(const Monitor& monitor) {
    // Integer division floors an odd leftover. For the right monitor this is 1440 + (1280 - 648) /
    // 2 = 1756, giving 648x224+1756+0.
    return {monitor.x + (monitor.width - panelWidth) / 2, monitor.y, panelWidth, panelHeight};
}

// Builds the failure text from the black runs in the closed and open sample rows, each run given
// as its width and starting x, so a failed screen check shows what was actually drawn.
std::string describe(const Image& image) {
    std::string text;
    for (const int row : {closedRow, openRow}) {
        text += "black in row " + std::to_string(row) + ":";
        for (const Run& run : image.blackRuns(row)) {
            text += " " + std::to_string(run.width) + " from " + std::to_string(run.x);
        }
        text += "\n";
    }
    return text;
}

// Drops the window ids and keeps only the geometry, so the lists can be compared with plain
// equality or unordered matchers.
std::vector<PixelRect> frames(const std::vector<WindowInfo>& windows) {
    std::vector<PixelRect> result;
    for (const WindowInfo& window : windows) {
        result.push_back(window.frame);
    }
    return result;
}

// Each test gets a fresh fixture, so subclasses start a new X server into desktop_ in SetUp, and
// it goes away with the test. home_ provides the application's home and environment and starts it.
class NotchDesktop : public ::testing::Test {
protected:
    // Every window named "Orlet" counts as a notch, one per monitor that shows one.
    std::vector<WindowInfo> notches() const { return desktop_->windowsNamed("Orlet"); }

    std::string shownNotches() const {
        return "notch windows: " + ::testing::PrintToString(frames(notches())) + "\n";
    }

    // Polls until the count matches exactly, within eventually's default timeout. A count of 0 is
    // used to wait for the application's windows to disappear after it stops.
    bool waitForNotches(std::size_t count) const {
        return eventually([&] { return notches().size() == count; });
    }

    Image screenshot() {
        // The pre-increment numbers the files screen-1.png, screen-2.png and so on, so every shot
        // in the test stays on disk under the home directory.
        return desktop_->screenshot(home_.path() / ("screen-" + std::to_string(++shots_) + ".png"));
    }

    // Takes screenshots until one shows what `wanted` looks for; false if none did in time.
    // `last` keeps the final one for the checks and messages that follow.
    bool waitForScreen(const std::function<bool(const Image&)>& wanted, Image& last) {
        // last is overwritten on every attempt, so after a timeout it holds the newest screenshot
        // for describe.
        return eventually([&] {
            last = screenshot();
            return wanted(last);
        });
    }

    std::unique_ptr<XDesktop> desktop_;
    OrletHome home_;
    // Counts screenshots within one test; it restarts at 0 with every new fixture.
    int shots_ = 0;
};

// Xorg with the dummy driver, split into a primary monitor and one to its right.
class TwoMonitorDesktop : public NotchDesktop {
protected:
    void SetUp() override {
        // The true argument asks about the tools for a dummy-driver Xorg. A set result names what
        // is missing, and the test is skipped rather than failed.
        if (const auto missing = XDesktop::missingTools(true)) {
            GTEST_SKIP() << "no dummy Xorg: " << *missing;
        }
        // Both monitors are set up before the application starts, so it finds two screens from its
        // first frame.
        desktop_ = XDesktop::startXorgDummy({leftMonitor, rightMonitor});
    }
};

class OneMonitorDesktop : public NotchDesktop {
protected:
    void SetUp() override {
        // The false argument asks about the tools for Xvfb instead of the dummy Xorg.
        if (const auto missing = XDesktop::missingTools(false)) {
            GTEST_SKIP() << "no Xvfb: " << *missing;
        }
        desktop_ = XDesktop::startXvfb(screen.width, screen.height);
    }

    // A single primary monitor that covers the whole Xvfb screen. The tests use it for centring
    // and as the screen size.
    const Monitor screen{"screen", 0, 0, 1440, 900, true};
};

TEST_F(TwoMonitorDesktop, EachMonitorHasANotchThatOpensUnderThePointerAndClosesWhenItLeaves) {
    // The compositor starts before the application, so each notch window keeps its full panel
    // size.
    desktop_->startCompositor();
    const auto orlet = home_.start(*desktop_);
    // Both windows must exist before their frames are checked, because they may be mapped one
    // after the other.
    ASSERT_TRUE(waitForNotches(2)) << shownNotches() << orlet->err();
    EXPECT_THAT(frames(notches()),
                UnorderedElementsAre(panelOn(leftMonitor), panelOn(rightMonitor)));

    Image image;
    // Waits until both bodies are drawn closed, so every hover below starts from a known picture.
    ASSERT_TRUE(waitForScreen(
        [](const Image& shown) {
            return isClosedAt(shown, middle(leftMonitor)) &&
                   isClosedAt(shown, middle(rightMonitor));
        },
        image))
        << describe(image);

    // Runs in both orders to show that hovering one monitor's notch opens only that one.
    for (const auto& [hovered, other] :
         {std::pair(leftMonitor, rightMonitor), std::pair(rightMonitor, leftMonitor)}) {
        SCOPED_TRACE("hovering the notch of " + hovered.name);
        // y 10 lies inside the 24-pixel-high closed body.
        desktop_->movePointer(middle(hovered), 10);
        ASSERT_TRUE(waitForScreen(
            [&](const Image& shown) { return isOpenAt(shown, middle(hovered)); }, image))
            << describe(image) << orlet->err();
        // Checked on the very screenshot that showed the hovered notch open, so both notches are
        // judged at the same moment.
        EXPECT_TRUE(isClosedAt(image, middle(other))) << describe(image);

        // y 600 is below the 224-pixel panel but still on both monitors, since the shorter one is
        // 800 high.
        desktop_->movePointer(middle(hovered), 600);
        EXPECT_TRUE(waitForScreen(
            [&](const Image& shown) {
                return isClosedAt(shown, middle(hovered)) && isClosedAt(shown, middle(other));
            },
            image))
            << describe(image);
    }
}

TEST_F(OneMonitorDesktop, ClicksBesideTheBodyReachTheWindowBelowAndClicksOnItDoNot) {
    // With a compositor the window keeps its full size: only its input shape lets clicks by.
    desktop_->startCompositor();
    // The recorder covers the full width down to y 300, below the 224-pixel panel, so every point
    // of the notch window lies over it. It prints "press x y" for each click it receives.
    const auto recorder = desktop_->launch(
        {ORLET_CLICK_RECORDER_PATH, "0", "0", std::to_string(screen.width), "300"});
    ASSERT_TRUE(recorder->waitForOut("ready\n")) << recorder->err();
    const auto orlet = home_.start(*desktop_);
    ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();
    const WindowInfo panel = notches().front();
    ASSERT_EQ(panel.frame, panelOn(screen));
    // While the pointer is off the notch, the input region is empty and every click passes through
    // the window.
    EXPECT_TRUE(eventually([&] { return desktop_->inputRegion(panel.id).empty(); }));

    // 396 + 30 = 426 at y 150 is inside the panel's frame but outside the closed body, which spans
    // x 619 to 821.
    const int besideX = panel.frame.x + 30;
    const int besideY = 150;
    desktop_->click(besideX, besideY);
    const std::string besidePress =
        "press " + std::to_string(besideX) + " " + std::to_string(besideY) + "\n";
    EXPECT_TRUE(recorder->waitForOut(besidePress)) << recorder->out();

    // Over the body the window takes input where the notch reacts, and the click is its own.
    const int bodyX = middle(screen);
    // Hovering first makes the window take input, and the next line waits until its input region
    // is no longer empty.
    desktop_->movePointer(bodyX, 10);
    ASSERT_TRUE(eventually([&] { return !desktop_->inputRegion(panel.id).empty(); }));
    const std::vector<PixelRect> region = desktop_->inputRegion(panel.id);
    EXPECT_TRUE(std::any_of(region.begin(), region.end(), [&](const PixelRect& rect) {
        // Input regions are relative to the window, so the body point becomes 720 - 396 = 324, 10.
        return rect.contains(bodyX - panel.frame.x, 10);
    }));
    // This click belongs to the notch. The exact comparison at the end shows that it never reached
    // the recorder.
    desktop_->click(bodyX, 10);

    // A click far from the notch reaches the recorder after the one on the body would have.
    const int awayX = screen.width - 40;
    const int awayY = 280;
    desktop_->movePointer(awayX, awayY);
    // Moving away must empty the input region again before the away click, or the window could
    // still catch it.
    ASSERT_TRUE(eventually([&] { return desktop_->inputRegion(panel.id).empty(); }));
    desktop_->click(awayX, awayY);
    const std::string awayPress =
        "press " + std::to_string(awayX) + " " + std::to_string(awayY) + "\n";
    ASSERT_TRUE(recorder->waitForOut(awayPress)) << recorder->out();
    // The X server delivers clicks in order, so once awayPress has arrived, a body click that
    // leaked through would already be in the output.
    EXPECT_EQ(recorder->out(), "ready\n" + besidePress + awayPress);
}

TEST_F(TwoMonitorDesktop, WithoutShowOnAllDisplaysOnlyThePrimaryMonitorHasANotch) {
    // The defaults are written before the start, so the setting is read at startup.
    home_.writeDefaults(R"({"showOnAllDisplays": false})");
    const auto orlet = home_.start(*desktop_);
    // Every window exists before the first frame; the screenshot makes sure it reached the
    // server.
    ASSERT_TRUE(orlet->waitForErr("first frame")) << orlet->err();
    Image image;
    ASSERT_TRUE(waitForScreen(
        [](const Image& shown) { return isClosedAt(shown, middle(leftMonitor)); }, image))
        << describe(image);
    // Only the primary left monitor gets a window.
    EXPECT_THAT(frames(notches()), UnorderedElementsAre(panelOn(leftMonitor)));
    // The right monitor's centre shows no black in the closed row, so nothing was drawn there
    // either.
    EXPECT_FALSE(image.isBlack(middle(rightMonitor), closedRow)) << describe(image);
}

TEST_F(TwoMonitorDesktop, AMonitorThatGoesTakesItsNotchAlongAndOneThatComesGetsAClosedNotch) {
    const auto orlet = home_.start(*desktop_);
    ASSERT_TRUE(waitForNotches(2)) << shownNotches() << orlet->err();

    // Removing the monitor by name must remove its window and leave the left one's frame as it
    // was.
    desktop_->removeMonitor(rightMonitor.name);
    EXPECT_TRUE(eventually([&] {
        return frames(notches()) == std::vector<PixelRect>{panelOn(leftMonitor)};
    })) << shownNotches()
        << orlet->err();

    // Adding the monitor back must create a new window with the same placement as before.
    desktop_->setMonitor(rightMonitor);
    ASSERT_TRUE(waitForNotches(2)) << shownNotches() << orlet->err();
    const std::vector<WindowInfo> windows = notches();
    EXPECT_THAT(frames(windows), UnorderedElementsAre(panelOn(leftMonitor), panelOn(rightMonitor)));
    for (const WindowInfo& window : windows) {
        // Neither the new window nor the old one takes input, so both are closed.
        EXPECT_TRUE(desktop_->inputRegion(window.id).empty());
    }
    Image image;
    EXPECT_TRUE(waitForScreen(
        [](const Image& shown) {
            return isClosedAt(shown, middle(rightMonitor)) &&
                   isClosedAt(shown, middle(leftMonitor));
        },
        image))
        << describe(image);
}

TEST_F(OneMonitorDesktop, WithoutACompositorThePanelCoversNothingButTheBody) {
    // A precondition: this test depends on running with no compositor at all.
    ASSERT_FALSE(desktop_->compositorRunning());
    const auto orlet = home_.start(*desktop_);
    ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();
    const int x = middle(screen);

    // Clear pixels would show black here: only the body may.
    Image image;
    ASSERT_TRUE(waitForScreen([&](const Image& shown) { return isClosedAt(shown, x); }, image))
        << describe(image);
    // With no compositor, transparent pixels show as black, so any black outside a band
    // closedWidest wide and 30 high around the centre means the panel was painted beyond the body.
    EXPECT_EQ(image.blackPixelsOutside({x - closedWidest / 2, 0, closedWidest, 30}), 0)
        << describe(image);
    // More than 90 percent of a 180x20 area, that is over 3240 pixels, must be black, so the body
    // is really drawn and not just absent.
    EXPECT_GT(image.blackPixelsInside({x - 90, 0, 180, 20}), 180 * 20 * 9 / 10);

    desktop_->movePointer(x, 10);
    ASSERT_TRUE(waitForScreen([&](const Image& shown) { return isOpenAt(shown, x); }, image))
        << describe(image) << orlet->err();
    // Open, the black must stay inside a band openWidest wide and 200 high.
    EXPECT_EQ(image.blackPixelsOutside({x - openWidest / 2, 0, openWidest, 200}), 0)
        << describe(image);
}

TEST_F(OneMonitorDesktop, ACompositorThatQuitsLeavesNoBlackPanelBehind) {
    desktop_->startCompositor();
    const auto orlet = home_.start(*desktop_);
    ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();
    const int x = middle(screen);
    Image image;
    ASSERT_TRUE(waitForScreen([&](const Image& shown) { return isClosedAt(shown, x); }, image))
        << describe(image);

    // After the compositor quits, the window must be redrawn without transparency, so black may
    // appear only inside the body band.
    desktop_->stopCompositor();
    const PixelRect body{x - closedWidest / 2, 0, closedWidest, 30};
    EXPECT_TRUE(waitForScreen(
        [&](const Image& shown) {
            return isClosedAt(shown, x) && shown.blackPixelsOutside(body) == 0;
        },
        image))
        << describe(image) << orlet->err();

    // With the compositor back, hovering must still open the notch.
    desktop_->startCompositor();
    desktop_->movePointer(x, 10);
    EXPECT_TRUE(waitForScreen([&](const Image& shown) { return isOpenAt(shown, x); }, image))
        << describe(image) << orlet->err();
}

// The window that follows the body, as under Xwayland, shows the notch exactly as the whole
// panel does, closed and open, while it covers no more than the body it shows.
TEST_F(OneMonitorDesktop, AWindowFollowingTheBodyShowsTheNotchExactlyAsTheWholePanelDoes) {
    desktop_->startCompositor();
    const int x = middle(screen);
    // Screenshots until `wanted` shows and the picture holds still.
    const auto steady = [&](const std::function<bool(const Image&)>& wanted) {
        Image previous;
        Image last;
        const bool settled = eventually([&] {
            previous = last;
            last = screenshot();
            // -1 stands for "no comparison yet", so the first screenshot can never count as
            // steady. A shot counts only when differenceFrom reports 0 changed pixels against the
            // one before it.
            int changed = -1;
            if (previous.width() > 0) {
                last.differenceFrom(previous, &changed);
            }
            return wanted(last) && changed == 0;
        });
        EXPECT_TRUE(settled) << describe(last);
        return last;
    };
    struct Look {
        Image closed;
        Image open;
        std::vector<PixelRect> closedWindows;
        std::vector<PixelRect> openWindows;
    };
    std::vector<Look> looks;
    // The first run (0) uses the whole-panel window and the second (1) the window that follows the
    // body. looks[0] and looks[1] keep that order for the comparisons below.
    for (const char* followsBody : {"0", "1"}) {
        SCOPED_TRACE(std::string("ORLET_XWAYLAND=") + followsBody);
        const auto orlet = home_.start(*desktop_, {}, {{"ORLET_XWAYLAND", followsBody}});
        ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();
        Look look;
        look.closed = steady([&](const Image& shown) { return isClosedAt(shown, x); });
        look.closedWindows = frames(notches());
        desktop_->movePointer(x, 10);
        look.open = steady([&](const Image& shown) { return isOpenAt(shown, x); });
        look.openWindows = frames(notches());
        // Moving the pointer away and stopping the application, then waiting for its window to go,
        // makes sure the next run starts closed and alone on the screen.
        desktop_->movePointer(x, 600);
        orlet->stop();
        ASSERT_TRUE(waitForNotches(0));
        looks.push_back(std::move(look));
    }
    int changed = 0;
    // An empty difference rectangle means the two modes drew identical pixels, first closed and
    // then open.
    EXPECT_EQ(looks[1].closed.differenceFrom(looks[0].closed, &changed), PixelRect{});
    EXPECT_EQ(looks[1].open.differenceFrom(looks[0].open, &changed), PixelRect{});
    EXPECT_EQ(looks[0].closedWindows, std::vector<PixelRect>{panelOn(screen)});
    // The closed body is 720 - 202 / 2 = 619 wide from x 619, 202 wide and 24 high.
    const PixelRect closedBody{x - closedBodyWidth / 2, 0, closedBodyWidth, 24};
    EXPECT_EQ(looks[1].closedWindows, std::vector<PixelRect>{closedBody});
    EXPECT_EQ(looks[1].openWindows, std::vector<PixelRect>{panelOn(screen)})
        << "the open notch's shadow fills the panel";
}

TEST_F(OneMonitorDesktop, ASecondStartHandsItsURLToTheRunningOneAndExits) {
    const auto first = home_.start(*desktop_);
    ASSERT_TRUE(waitForNotches(1)) << shownNotches() << first->err();

    const auto second = home_.start(*desktop_, {"orlet://expand"});
    // waitForExit returns an empty result if the process is still running after 10 seconds.
    const auto exit = second->waitForExit(10s);
    ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
    EXPECT_EQ(exit->code, 0) << second->err();

    ASSERT_TRUE(first->waitForErr("orlet://expand")) << first->err();
    const std::string log = first->err();
    const std::size_t url = log.find("orlet://expand");
    const std::size_t start = log.rfind('\n', url) + 1; // npos + 1: the first line
    // If no newline follows the URL, the length wraps to a huge value and substr stops at the end
    // of the log.
    const std::string line = log.substr(start, log.find('\n', url) - start);
    EXPECT_THAT(line, ::testing::HasSubstr("URL command"));
    // The first instance keeps running with its single window, and the second one added none.
    EXPECT_TRUE(first->running());
    EXPECT_EQ(notches().size(), 1u);
}

TEST_F(OneMonitorDesktop, AnInterruptOrATerminationQuitsCleanly) {
    // Each signal gets its own start, so one signal's cleanup cannot hide a failure of the other.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        const auto orlet = home_.start(*desktop_);
        ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();

        orlet->signal(signal);
        const auto exit = orlet->waitForExit(10s);
        ASSERT_TRUE(exit) << "still running\n" << orlet->err();
        EXPECT_EQ(exit->code, 0) << orlet->err();
        // A signal number of 0 means the process exited on its own and was not killed by the
        // signal.
        EXPECT_EQ(exit->signal, 0);
        EXPECT_TRUE(notches().empty());
        // The next start must not find a socket nobody answers.
        EXPECT_FALSE(std::filesystem::exists(home_.runtime() / "orlet-instance"));
    }
}

// The buses dbus-launch started for `display` (it starts one when a program finds no session
// bus), ended here: they would outlive the test.
std::vector<std::string> endBusesLaunchedFor(const std::string& display) {
    std::vector<std::string> found;
    // Scans every process, reads its name from comm and its environment from environ, which holds
    // NUL-separated entries.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        // Non-numeric entries in /proc, such as "self", are not processes and are skipped.
        if (!std::all_of(pid.begin(), pid.end(), ::isdigit)) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "dbus-launch" && name != "dbus-daemon") {
            continue;
        }
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environ, variable, '\0');) {
            // The match is exact, so display ":1" does not match a process started for ":10".
            if (variable == "DISPLAY=" + display) {
                found.push_back(name + " " + pid);
                ::kill(std::stoi(pid), SIGTERM);
                // One match per process is enough; after it, the process is killed and the scan
                // moves to the next one.
                break;
            }
        }
    }
    // The names and pids are returned only for the failure message. The processes have already
    // been sent SIGTERM either way.
    return found;
}

// Nothing names a session bus: the program goes without one instead of launching its own
// through the display (which holds the first frame for seconds), and says what it goes without.
TEST_F(OneMonitorDesktop, WithoutASessionBusNoneIsLaunchedAndTheServicesSaySo) {
    const auto orlet = home_.start(*desktop_);
    // Waits for the log line that the first frame was shown, which comes after any bus setup at
    // startup.
    ASSERT_TRUE(orlet->waitForErr("first frame after")) << orlet->err();
    ASSERT_TRUE(waitForNotches(1)) << shownNotches() << orlet->err();
    EXPECT_THAT(orlet->err(), ::testing::HasSubstr("no D-Bus session bus"));
    // Ends any bus found, so a failing run leaves no process behind.
    EXPECT_THAT(endBusesLaunchedFor(desktop_->display()), ::testing::IsEmpty());
}

// The whole road of a coding agent's report: hook → helper → socket → center → notch.
TEST_F(OneMonitorDesktop, AgentHooksAndNotificationsTravelFromTheHelperToTheNotch) {
    // This test stands in for the user who allowed the helper earlier.
    const std::string id = home_.allowHelper();
    const auto orlet =
        home_.start(*desktop_, {}, {{"QT_LOGGING_RULES", "com.brambleowl.orlet.app.debug=true"}});
    // The hooks run only once the socket is listening, so the helper never finds it missing.
    ASSERT_TRUE(orlet->waitForErr("API listening on " + home_.apiSocket().string()))
        << orlet->err();

    // Appends the event name and the extra fields before the closing brace, so extra is either
    // empty or starts with a comma. Each hook must exit 0 and print nothing.
    const auto hook = [&](const std::string& event, const std::string& extra) {
        const std::string payload =
            R"({"session_id":"5d1f0c3e-aa21-4c1b-9f0e-3b7e2d9a1c44","transcript_path":"/home/me/.claude/projects/x.jsonl","cwd":"/home/me/src/orlet","hook_event_name":")" +
            event + "\"" + extra + "}";
        const ChildProcess::Result result = ChildProcess::run(
            {ORLET_HELPER_PATH, "agent-hook", "claude"}, home_.environment(), payload);
        EXPECT_EQ(result.exitCode, 0) << event;
        EXPECT_EQ(result.out, "") << event;
        EXPECT_EQ(result.err, "") << event;
    };
    // The activity name is the helper id, a slash, the agent name and the first twelve characters
    // of the session id from the payload.
    const std::string activity = id + "/claude-5d1f0c3e-aa2";
    hook("UserPromptSubmit", R"(,"prompt":"Make the tests pass")");
    EXPECT_TRUE(orlet->waitForErr("Activity " + activity + " started")) << orlet->err();
    hook("PreToolUse", R"(,"tool_name":"Bash","tool_input":{"command":"make test"})");
    // The permission notification must turn into a "Needs you" pop-up while the activity is still
    // running.
    hook("Notification", R"(,"message":"Claude needs your permission to use Bash")");
    EXPECT_TRUE(orlet->waitForErr("Pop-up from " + id + " : Needs you")) << orlet->err();
    hook("PostToolUse", "");
    hook("Stop", "");
    // Stop ends the activity as done, and the pop-up's text after the middle dot is left
    // unchecked.
    EXPECT_TRUE(orlet->waitForErr("Activity " + activity + " ended as done")) << orlet->err();
    EXPECT_TRUE(orlet->waitForErr("Pop-up from " + id + " : Done \u00b7 ")) << orlet->err();

    // notify needs no stdin and reaches the same socket with the same identity as the hooks.
    const ChildProcess::Result notified =
        ChildProcess::run({ORLET_HELPER_PATH, "notify", "--severity", "success", "Backup finished"},
                          home_.environment());
    EXPECT_EQ(notified.exitCode, 0) << notified.err;
    EXPECT_TRUE(orlet->waitForErr("Pop-up from " + id + " : Backup finished")) << orlet->err();
    // The closed notch grows for the pop-up.
    Image image;
    EXPECT_TRUE(waitForScreen(
        [&](const Image& shown) {
            for (const auto& run : shown.blackRuns(closedRow)) {
                // A black run in the closed row more than 150 pixels wider than the closed body
                // means the notch grew to show the pop-up.
                if (run.width > closedWidest + 150) {
                    return true;
                }
            }
            return false;
        },
        image))
        << describe(image);
}

} // namespace
} // namespace orlet::test
