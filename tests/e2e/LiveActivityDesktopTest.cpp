// The closed notch's wings and pop-ups in the running application, each fed by its real road:
// music from mpv over MPRIS, a coding agent's hooks and the helper's commands, keep-awake from a
// second start's URL held through a logind on a private system bus, the volume from a private
// PulseAudio.
#include "ChildProcess.h"
#include "DBusDaemon.h"
#include "OrletHome.h"
#include "PulseServer.h"
#include "ToneFile.h"
#include "XDesktop.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <tuple>
#include <unistd.h>

namespace orlet::test {

void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

namespace {

using namespace std::chrono_literals;

const char* const mprisPlugin = "/usr/lib/mpv-mpris/mpris.so";
const std::string mpvName = "org.mpris.MediaPlayer2.mpv";
const std::string loginName = "org.freedesktop.login1";
const std::string screenSaverName = "org.freedesktop.ScreenSaver";
// logind's ListInhibitors as gdbus prints it.
const std::string noInhibitors = "(@a(ssssuu) [],)\n";
const std::string keepAwakeInhibitor =
    "([('idle:sleep', 'Orlet', 'Orlet: Keep Awake', 'block', uint32 1000, uint32 123456)],)\n";

constexpr int screenWidth = 1440;
constexpr int screenHeight = 900;
constexpr int middle = screenWidth / 2;
// Inside the closed body, above whatever its wings show.
constexpr int closedRow = 0;
// The closed notch's width; its wings add to it.
constexpr int notchWidth = 190;

// What the closed notch shows, by the width of its body.
struct Wings {
    const char* name;
    int body;
};

const Wings noWings{"no wings", notchWidth};
const Wings shortWings{"short wings", notchWidth + 128};
const Wings agentWings{"agent wings", notchWidth + 168};
const Wings popUp{"a pop-up", notchWidth + 208};

// The black run as a screenshot shows it: the body with its ears and anti-aliased edges.
bool shows(const Wings& wings, int blackWidth) {
    return blackWidth >= wings.body - 6 && blackWidth <= wings.body + 18;
}

std::size_t occurrences(const std::string& text, const std::string& part, std::size_t from = 0) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part, from); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The state letter of /proc/<pid>/stat and the parent; nothing once the process is reaped.
struct ProcessState {
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

std::optional<ProcessState> processState(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) {
        return std::nullopt;
    }
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) {
        return std::nullopt;
    }
    ProcessState state{stat.substr(open + 1, close - open - 1), stat[close + 2], 0};
    state.parent = static_cast<pid_t>(std::stol(stat.substr(close + 4)));
    return state;
}

// A living child of `parent` called `name`.
std::optional<pid_t> childNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto state = processState(static_cast<pid_t>(std::stol(pid)));
        if (state && state->parent == parent && state->name == name && state->state != 'Z') {
            return static_cast<pid_t>(std::stol(pid));
        }
    }
    return std::nullopt;
}

// The application on Xvfb with a session and a system bus of its own; logind on the system
// bus is python3-dbusmock's, so keep-awake never reaches the machine's.
class LiveActivityDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(false)) {
            GTEST_SKIP() << "no Xvfb: " << *missing;
        }
        for (const char* needed : {"/usr/bin/mpv", mprisPlugin, "/usr/bin/gdbus",
                                   "/usr/lib/python3/dist-packages/dbusmock"}) {
            if (::access(needed, R_OK) != 0) {
                GTEST_SKIP() << "missing " << needed;
            }
        }
        ASSERT_FALSE(session_.address().empty()) << "the session bus did not start";
        ASSERT_FALSE(system_.address().empty()) << "the system bus did not start";
        logind_ = system_.mock("logind", loginName);
        ASSERT_TRUE(logind_) << "the logind mock did not start";
        startDesktop();
    }

    virtual void startDesktop() { desktop_ = XDesktop::startXvfb(screenWidth, screenHeight); }

    void TearDown() override {
        // A helper the application left behind must not outlive the test.
        orlet_.reset();
        if (helper_ && processState(*helper_) && processState(*helper_)->name == "orlet-media") {
            ::kill(*helper_, SIGKILL);
        }
    }

    void startOrlet(const Environment& extra = {}) {
        orlet_ = home_.start(*desktop_, {}, extra);
        ASSERT_TRUE(orlet_->waitForErr("first frame", 30s)) << orlet_->err();
        ASSERT_TRUE(waitFor(noWings)) << orlet_->err();
    }

    // A second start that hands `url` to the running application.
    void open(const std::string& url) {
        const auto second = home_.start(*desktop_, {url});
        const auto exit = second->waitForExit(15s);
        ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
        EXPECT_EQ(exit->code, 0) << second->err();
    }

    void startMpv(const ToneTags& tags = {}) {
        writeTone(home_.path() / "tone.wav", 10, tags);
        std::vector<std::string> argv{
            "mpv",       "--no-config", "--really-quiet",  "--idle=no",
            "--vo=null", "--ao=null",   "--loop-file=inf", std::string("--script=") + mprisPlugin};
        if (tags.title.empty()) {
            argv.push_back("--force-media-title=Orlet Tone");
        }
        argv.push_back((home_.path() / "tone.wav").string());
        mpv_ = std::make_unique<BackgroundProcess>(
            argv, Environment{{"PATH", "/usr/bin:/bin"},
                              {"HOME", home_.path().string()},
                              {"DBUS_SESSION_BUS_ADDRESS", session_.address()}});
        ASSERT_TRUE(eventually([&] { return playbackStatus() == "'Playing'"; }, 20s))
            << mpv_->err();
    }

    // An MPRIS property of the player as gdbus prints its value: 'Playing' or int64 2000000.
    std::string player(const std::string& property) const {
        const std::string answer =
            session_
                .call(mpvName, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                      {"org.mpris.MediaPlayer2.Player", property})
                .out;
        const std::size_t open = answer.find('<');
        const std::size_t close = answer.rfind('>');
        return open == std::string::npos || close == std::string::npos
                   ? answer
                   : answer.substr(open + 1, close - open - 1);
    }

    std::string playbackStatus() const { return player("PlaybackStatus"); }

    double playedSeconds() const {
        const std::string position = player("Position");
        return position.starts_with("int64 ") ? std::stod(position.substr(6)) / 1e6 : 0;
    }

    // A screen saver that keeps a cookie until it is given back, even after its holder quit.
    void startScreenSaver() {
        screenSaver_ =
            session_.mock(ORLET_SOURCE_DIR "/tests/Awake/screensaver_template.py", screenSaverName);
        ASSERT_TRUE(screenSaver_) << "the screen saver mock did not start";
    }

    std::string screenSaverInhibitions() const {
        return session_
            .call(screenSaverName, "/org/freedesktop/ScreenSaver", "org.orlet.Test.Inhibitions")
            .out;
    }

    // What logind holds, as gdbus prints the list.
    std::string inhibitors() const {
        return system_
            .call(loginName, "/org/freedesktop/login1",
                  "org.freedesktop.login1.Manager.ListInhibitors")
            .out;
    }

    // Screenshots until the closed notch shows `wings`; the widths seen go to `seen_`.
    bool waitFor(const Wings& wings, std::chrono::milliseconds timeout = 20s) {
        seen_ = std::string("black widths seen while waiting for ") + wings.name + ":";
        int last = -1;
        return eventually(
            [&] {
                const Image image = desktop_->screenshot(home_.path() / "screen.png");
                const int width = image.blackRunWidth(closedRow, middle);
                if (width != last) {
                    seen_ += " " + std::to_string(width);
                    last = width;
                }
                return shows(wings, width) && !image.isBlack(middle, 100);
            },
            timeout);
    }

    // Whether `text` shows in the application's log after the first `from` bytes.
    bool logs(const std::string& text, std::size_t from = 0,
              std::chrono::milliseconds timeout = 20s) const {
        return eventually([&] { return orlet_->err().find(text, from) != std::string::npos; },
                          timeout);
    }

    std::size_t logged() const { return orlet_->err().size(); }

    DBusDaemon session_;
    DBusDaemon system_;
    std::unique_ptr<BackgroundProcess> logind_;
    std::unique_ptr<BackgroundProcess> screenSaver_;
    std::unique_ptr<XDesktop> desktop_;
    OrletHome home_{{{"DBUS_SESSION_BUS_ADDRESS", session_.address()},
                     {"DBUS_SYSTEM_BUS_ADDRESS", system_.address()},
                     {"QT_LOGGING_RULES", "com.brambleowl.orlet.*.debug=true"},
                     // Nothing reaches the network; a refused port answers at once.
                     {"ORLET_LYRICS_URL", "http://127.0.0.1:9/"},
                     {"ORLET_FORECAST_URL", "http://127.0.0.1:9/"},
                     {"ORLET_GEOCODING_URL", "http://127.0.0.1:9/"}}};
    std::unique_ptr<BackgroundProcess> orlet_;
    std::unique_ptr<BackgroundProcess> mpv_;
    std::optional<pid_t> helper_;
    std::string seen_;
};

TEST_F(LiveActivityDesktop, MusicThatStartsWidensTheNotchWithOnePopAndPausingNarrowsIt) {
    startOrlet();
    const std::size_t before = logged();
    startMpv();
    ASSERT_TRUE(logs("Live activity: nowPlaying", before)) << orlet_->err();
    EXPECT_TRUE(waitFor(shortWings)) << seen_;

    // Whatever else the player says about the start of its track has reached the application.
    EXPECT_TRUE(eventually([&] { return playedSeconds() >= 2; })) << player("Position");
    const std::size_t playing = orlet_->err().find("Live activity: nowPlaying", before);
    EXPECT_EQ(
        session_.call(mpvName, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player.Pause")
            .exitCode,
        0);
    EXPECT_TRUE(logs("Live activity: none", playing)) << orlet_->err();
    EXPECT_TRUE(waitFor(noWings)) << seen_;
    EXPECT_EQ(playbackStatus(), "'Paused'");

    // One track started: one pop, however many updates the player sent about it.
    const std::string log = orlet_->err();
    EXPECT_EQ(occurrences(log, "Notch pops", before), 1u) << log.substr(before);
    EXPECT_EQ(occurrences(log, "Notch pops for nowPlaying", before), 1u) << log.substr(before);
}

TEST_F(LiveActivityDesktop, AnAgentWaitingForTheUserTakesTheWingsFromPlayingMusic) {
    const std::string id = home_.allowHelper();
    startOrlet();
    ASSERT_TRUE(logs("API listening on " + home_.apiSocket().string())) << orlet_->err();
    startMpv();
    ASSERT_TRUE(logs("Live activity: nowPlaying")) << orlet_->err();

    const std::size_t before = logged();
    for (const auto& [event, extra] :
         {std::pair<std::string, std::string>{"UserPromptSubmit", R"(,"prompt":"Fix the build")"},
          {"Notification", R"(,"message":"Claude needs your permission to use Bash")"}}) {
        const std::string payload =
            R"({"session_id":"7c2e9a10-5b3d-4e6f-8a1b-2c3d4e5f6a7b","cwd":"/home/me/src/orlet","hook_event_name":")" +
            event + "\"" + extra + "}";
        const ChildProcess::Result result = ChildProcess::run(
            {ORLET_HELPER_PATH, "agent-hook", "claude"}, home_.environment(), payload);
        EXPECT_EQ(result.exitCode, 0) << event << ": " << result.err;
    }
    ASSERT_TRUE(logs("Pop-up from " + id + " : Needs you", before)) << orlet_->err();
    ASSERT_TRUE(logs("Live activity: agent", before)) << orlet_->err();
    // The pop-up for the question goes first; the agent's wings stay.
    EXPECT_TRUE(waitFor(agentWings, 30s)) << seen_ << "\n" << orlet_->err();
    EXPECT_EQ(playbackStatus(), "'Playing'");
    const std::size_t agent = orlet_->err().find("Live activity: agent", before);
    EXPECT_EQ(orlet_->err().find("Live activity:", agent + 1), std::string::npos)
        << orlet_->err().substr(agent);
}

TEST_F(LiveActivityDesktop, KeepAwakeFromAURLPopsUpShowsItsWingsAndHoldsLogindUntilOff) {
    startScreenSaver();
    startOrlet();
    ASSERT_EQ(inhibitors(), noInhibitors);

    std::size_t before = logged();
    open("orlet://awake/65");
    ASSERT_TRUE(logs("Pop-up alert cup.and.saucer.fill: Awake 1h 5m", before)) << orlet_->err();
    // The pop-up lasts five seconds, then the wings show.
    EXPECT_TRUE(waitFor(popUp, 10s)) << seen_;
    EXPECT_TRUE(logs("Live activity: awake", before)) << orlet_->err();
    EXPECT_TRUE(waitFor(shortWings)) << seen_;
    EXPECT_TRUE(eventually([&] { return inhibitors() == keepAwakeInhibitor; })) << inhibitors();
    EXPECT_TRUE(eventually([&] {
        return screenSaverInhibitions() == "(['Orlet: Orlet: Keep Awake'],)\n";
    })) << screenSaverInhibitions();

    before = logged();
    open("orlet://awake/off");
    EXPECT_TRUE(logs("Pop-up alert moon.zzz.fill: Sleep OK", before)) << orlet_->err();
    EXPECT_TRUE(logs("Live activity: none", before)) << orlet_->err();
    EXPECT_TRUE(eventually([&] { return inhibitors() == noInhibitors; })) << inhibitors();
    EXPECT_TRUE(eventually([&] { return screenSaverInhibitions() == "(@as [],)\n"; }))
        << screenSaverInhibitions();
    EXPECT_TRUE(waitFor(noWings)) << seen_;
}

TEST_F(LiveActivityDesktop, ATerminationWithMusicAndKeepAwakeOnLeavesNothingBehind) {
    startScreenSaver();
    startOrlet();
    startMpv();
    ASSERT_TRUE(logs("Live activity: nowPlaying")) << orlet_->err();
    ASSERT_TRUE(eventually([&] {
        helper_ = childNamed(orlet_->pid(), "orlet-media");
        return helper_.has_value();
    })) << "no media helper among the application's children";
    open("orlet://awake/on");
    ASSERT_TRUE(eventually([&] { return inhibitors() == keepAwakeInhibitor; }))
        << inhibitors() << orlet_->err();
    ASSERT_TRUE(eventually([&] {
        return screenSaverInhibitions() == "(['Orlet: Orlet: Keep Awake'],)\n";
    })) << screenSaverInhibitions();
    ASSERT_TRUE(std::filesystem::exists(home_.apiSocket()));
    ASSERT_TRUE(std::filesystem::exists(home_.instanceSocket()));

    orlet_->signal(SIGTERM);
    const auto exit = orlet_->waitForExit(15s);
    ASSERT_TRUE(exit) << "still running\n" << orlet_->err();
    EXPECT_EQ(exit->code, 0) << orlet_->err();
    EXPECT_EQ(exit->signal, 0);
    // Ended by the application before it exited, not by the end of its input later.
    const auto helper = processState(*helper_);
    EXPECT_TRUE(!helper || helper->state == 'Z' || helper->name != "orlet-media")
        << "the media helper " << *helper_ << " still runs in state " << helper->state;
    EXPECT_FALSE(std::filesystem::exists(home_.apiSocket()));
    EXPECT_FALSE(std::filesystem::exists(home_.instanceSocket()));
    EXPECT_TRUE(eventually([&] { return inhibitors() == noInhibitors; })) << inhibitors();
    // Given back on the way out, not left to the screen saver to notice.
    EXPECT_EQ(screenSaverInhibitions(), "(@as [],)\n");
}

// The closed body's wings on the screen, the ears left out.
PixelRect leftWing(const Wings& wings) {
    return {middle - wings.body / 2, 0, (wings.body - notchWidth) / 2, 32};
}
PixelRect rightWing(const Wings& wings) {
    return {middle + notchWidth / 2, 0, (wings.body - notchWidth) / 2, 32};
}

bool coverRed(int r, int g, int b) {
    return r > 170 && g < 110 && b < 100;
}
bool successGreen(int r, int g, int b) {
    return g > 150 && r < 150 && b < 180 && g > r + 50;
}
bool levelWhite(int r, int g, int b) {
    return std::min({r, g, b}) > 200;
}

// The columns of `area` that hold a pixel passing `test`: how wide a drawing is.
int columnsWith(const Image& image, const PixelRect& area,
                const std::function<bool(int, int, int)>& test) {
    int columns = 0;
    for (int x = area.x; x < area.x + area.width; ++x) {
        columns += image.pixelsInside({x, area.y, 1, area.height}, test) > 0 ? 1 : 0;
    }
    return columns;
}

// The longest horizontal run of pixels passing `test` in `area`: a bar's fill, where glyphs
// stay short.
int longestRun(const Image& image, const PixelRect& area,
               const std::function<bool(int, int, int)>& test) {
    int longest = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        int run = 0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            run = image.pixelsInside({x, y, 1, 1}, test) > 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

std::string pngOf(const std::string& colour) {
    TemporaryDirectory folder("/tmp/orlet-cover-");
    const std::filesystem::path path = folder.path() / "cover.png";
    const ChildProcess::Result made = ChildProcess::run(
        {"convert", "-size", "64x64", "xc:" + colour, path.string()}, {{"PATH", "/usr/bin:/bin"}});
    std::ifstream file(path, std::ios::binary);
    return made.exitCode == 0 ? std::string(std::istreambuf_iterator<char>(file), {}) : "";
}

// The desktop as people have it: Xorg with a compositing manager blending the glass body over
// the wallpaper.
class LiveActivityCompositedDesktop : public LiveActivityDesktop {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(true)) {
            GTEST_SKIP() << "no dummy Xorg: " << *missing;
        }
        LiveActivityDesktop::SetUp();
    }

    void startDesktop() override {
        desktop_ = XDesktop::startXorgDummy({{"L", 0, 0, screenWidth, screenHeight, true}});
        desktop_->startCompositor();
    }

    Image screenshot(const std::string& name = "screen") {
        return desktop_->screenshot(home_.path() / (name + ".png"));
    }

    // Screenshots until one passes `wanted`; the last one stays in `last`.
    bool waitForScreen(const std::function<bool(const Image&)>& wanted, Image& last,
                       std::chrono::milliseconds timeout = 10s) {
        return eventually(
            [&] {
                last = screenshot();
                return wanted(last);
            },
            timeout);
    }
};

TEST_F(LiveActivityCompositedDesktop, PlayingMusicShowsItsCoverLeftAndAMovingWaveformRight) {
    // mpv's MPRIS plugin names a cover beside the file, as music folders have them; the cover
    // inside the file it does not publish.
    const std::string cover = pngOf("#e0402a");
    ASSERT_FALSE(cover.empty());
    std::ofstream(home_.path() / "cover.png", std::ios::binary) << cover;
    startOrlet();
    startMpv({"Orlet Tone", "The Test Signals", cover});
    ASSERT_TRUE(waitFor(shortWings)) << seen_;

    // The 22-point cover, rounded, 12 points in from the body's left edge; the waveform in the
    // cover's tint right of the camera.
    Image shown;
    EXPECT_TRUE(waitForScreen(
        [](const Image& image) {
            return image.pixelsInside(leftWing(shortWings), coverRed) > 22 * 18 &&
                   image.pixelsInside(rightWing(shortWings), coverRed) > 20;
        },
        shown))
        << "cover pixels left " << shown.pixelsInside(leftWing(shortWings), coverRed)
        << ", waveform pixels right " << shown.pixelsInside(rightWing(shortWings), coverRed) << "\n"
        << orlet_->err();

    // Once the body has settled from its pop, two moments of the playing waveform differ in
    // the right wing and nowhere else. The spring's last sub-pixel steps may touch one edge
    // only, so the body counts as settled when a change lies within the wing; a waveform drawn
    // beyond it never settles.
    const PixelRect inWing = rightWing(shortWings);
    Image earlier = screenshot("first");
    Image later;
    int differing = 0;
    PixelRect changed;
    const bool moved = waitForScreen(
        [&](const Image& image) {
            changed = earlier.differenceFrom(image, &differing);
            const bool settled = changed.x >= inWing.x &&
                                 changed.x + changed.width <= inWing.x + inWing.width &&
                                 changed.y + changed.height <= inWing.height;
            if (!settled) {
                earlier = image;
            }
            return settled && differing > 10;
        },
        later, 5s);
    ASSERT_TRUE(moved) << "the waveform stood still or the body never settled: " << differing
                       << " pixels changed in " << ::testing::PrintToString(changed);
    const PixelRect wing = rightWing(shortWings);
    EXPECT_GE(changed.x, wing.x) << ::testing::PrintToString(changed);
    EXPECT_LE(changed.x + changed.width, wing.x + wing.width) << ::testing::PrintToString(changed);
    EXPECT_LE(changed.y + changed.height, wing.height) << ::testing::PrintToString(changed);
}

TEST_F(LiveActivityCompositedDesktop, ANotificationFromTheHelperPopsUpWithItsTextInItsColour) {
    const std::string id = home_.allowHelper();
    startOrlet();
    ASSERT_TRUE(logs("API listening on " + home_.apiSocket().string())) << orlet_->err();
    const std::size_t before = logged();
    const ChildProcess::Result sent =
        ChildProcess::run({ORLET_HELPER_PATH, "notify", "--severity", "success", "Build passed"},
                          home_.environment());
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_TRUE(logs("Pop-up from " + id + " : Build passed", before)) << orlet_->err();
    ASSERT_TRUE(waitFor(popUp)) << seen_ << "\n" << orlet_->err();
    // The check mark and the text in the success green, right of the camera: far wider than
    // the mark alone.
    Image shown;
    EXPECT_TRUE(waitForScreen(
        [](const Image& image) { return columnsWith(image, rightWing(popUp), successGreen) > 50; },
        shown))
        << "green columns right of the camera: "
        << columnsWith(shown, rightWing(popUp), successGreen);
    EXPECT_EQ(shown.pixelsInside(leftWing(popUp), successGreen), 0);
}

TEST_F(LiveActivityCompositedDesktop, AVolumeSetWithPactlPopsUpItsLevelOnTheBar) {
    const PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << "the private PulseAudio did not start";
    ASSERT_EQ(pulse.pactl({"set-sink-volume", "orlet_test", "50%"}).exitCode, 0);
    startOrlet({{"PULSE_SERVER", pulse.address()}});

    // The bar is 44 points long; its fill follows the level, the percentage stays short.
    const PixelRect wing = rightWing(popUp);
    Image shown;
    for (const auto& [volume, shortest, longest] :
         {std::tuple{"80%", 30, 40}, std::tuple{"20%", 4, 14}}) {
        ASSERT_EQ(pulse.pactl({"set-sink-volume", "orlet_test", volume}).exitCode, 0);
        EXPECT_TRUE(waitFor(popUp)) << volume << ": " << seen_ << "\n" << orlet_->err();
        EXPECT_TRUE(waitForScreen(
            [&](const Image& image) {
                const int fill = longestRun(image, wing, levelWhite);
                return fill >= shortest && fill <= longest;
            },
            shown))
            << volume << ": the longest white run right of the camera is "
            << longestRun(shown, wing, levelWhite);
    }
}

TEST_F(LiveActivityCompositedDesktop, ACommandRunThroughTheHelperShowsItsWingsThenHowLongItTook) {
    const std::string id = home_.allowHelper();
    startOrlet();
    ASSERT_TRUE(logs("API listening on " + home_.apiSocket().string())) << orlet_->err();
    const std::size_t before = logged();
    // Half a second over the whole seconds the pop-up shows, for a start that arrives late.
    BackgroundProcess run({ORLET_HELPER_PATH, "run", "--", "sleep", "2.5"}, home_.environment());
    EXPECT_TRUE(logs("Live activity: agent", before)) << orlet_->err();
    EXPECT_TRUE(waitFor(agentWings)) << seen_;
    const auto exit = run.waitForExit(15s);
    ASSERT_TRUE(exit) << "the command still runs";
    EXPECT_EQ(exit->code, 0) << run.err();
    EXPECT_TRUE(logs("Pop-up from " + id + " : Done \u00b7 2s", before)) << orlet_->err();
    EXPECT_TRUE(waitFor(popUp)) << seen_;
}

} // namespace
} // namespace orlet::test
