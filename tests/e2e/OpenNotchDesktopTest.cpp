// The open notch in the running application, driven by the real pointer and read the way a
// screen reader reads it: over AT-SPI, from an accessibility bus of the test's own. Its tabs show
// the machine's own load, music from mpv over MPRIS and a coding agent's hooks.
#include "ChildProcess.h"
#include "DBusDaemon.h"
#include "OrletHome.h"
#include "ToneFile.h"
#include "XDesktop.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

const char* const mprisPlugin = "/usr/lib/mpv-mpris/mpris.so";
const char* const busLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const python = "/usr/bin/python3";

constexpr int screenWidth = 1440;
constexpr int screenHeight = 900;
constexpr int middle = screenWidth / 2;
// Below the open notch's content, above its rounded bottom corners.
constexpr int openBodyRow = 170;

// One object of the application's accessible tree that is on screen.
struct Accessible {
    std::string role;
    std::string name;
    PixelRect extents;
    bool selected = false;

    int centreX() const { return extents.x + extents.width / 2; }
    int centreY() const { return extents.y + extents.height / 2; }
};

std::ostream& operator<<(std::ostream& out, const std::vector<Accessible>& tree) {
    for (const Accessible& accessible : tree) {
        out << "  " << accessible.role << " \"" << accessible.name << "\""
            << (accessible.selected ? " selected" : "") << "\n";
    }
    return out;
}

// The lines of accessible_tree.py.
std::vector<Accessible> parseTree(const std::string& listing) {
    std::vector<Accessible> tree;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 7) {
            continue;
        }
        tree.push_back({fields[0],
                        fields[1],
                        {std::stoi(fields[2]), std::stoi(fields[3]), std::stoi(fields[4]),
                         std::stoi(fields[5])},
                        fields[6] == "1"});
    }
    return tree;
}

bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// "0:07" as seconds; nothing for "--:--".
std::optional<int> secondsOf(const std::string& time) {
    std::smatch parts;
    if (!std::regex_match(time, parts, std::regex(R"((\d+):(\d\d))"))) {
        return std::nullopt;
    }
    return std::stoi(parts[1]) * 60 + std::stoi(parts[2]);
}

// The machine's memory in binary GB, as /proc/meminfo tells it.
double memoryTotalGB() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemTotal:") {
            return kilobytes / (1024 * 1024);
        }
        meminfo.ignore(256, '\n');
    }
    return 0;
}

// The root volume's size in decimal GB.
double volumeTotalGB() {
    struct statvfs volume {};
    if (::statvfs("/", &volume) != 0) {
        return 0;
    }
    return static_cast<double>(volume.f_blocks) * volume.f_frsize / 1e9;
}

// "248 GB" or "1.2 TB" in GB, and how far the rounding of its unit may take it.
std::pair<double, double> storageGB(const std::string& number, const std::string& unit) {
    return unit == "TB" ? std::pair{std::stod(number) * 1000, 50.0}
                        : std::pair{std::stod(number), 0.5};
}

// The application on Xorg's dummy driver with a compositor, a session bus of its own carrying
// an accessibility bus, and a private system bus with nobody on it.
class OpenNotchDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(true)) {
            GTEST_SKIP() << "no dummy Xorg: " << *missing;
        }
        for (const char* needed : {busLauncher, python, "/usr/lib/python3/dist-packages/pyatspi",
                                   "/usr/bin/mpv", mprisPlugin, "/usr/bin/playerctl"}) {
            if (::access(needed, R_OK) != 0) {
                GTEST_SKIP() << "missing " << needed;
            }
        }
        ASSERT_FALSE(session_.address().empty()) << "the session bus did not start";
        ASSERT_FALSE(system_.address().empty()) << "the system bus did not start";
        desktop_ = XDesktop::startXorgDummy({{"L", 0, 0, screenWidth, screenHeight, true}});
        desktop_->startCompositor();
        // The launcher puts the accessibility bus's address on the session bus, where Qt and
        // pyatspi look for it; that bus starts the registry itself.
        accessibilityBus_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{busLauncher}, accessibilityEnvironment());
        ASSERT_TRUE(eventually([&] { return session_.hasOwner("org.a11y.Bus"); }, 20s))
            << accessibilityBus_->err();
    }

    void TearDown() override {
        if (HasFailure() && desktop_ != nullptr) {
            screenshot("failure");
        }
        orlet_.reset();
        mpv_.reset();
        accessibilityBus_.reset();
    }

    Environment accessibilityEnvironment() const {
        const std::filesystem::path home = session_.directory() / "a11y";
        std::filesystem::create_directories(home);
        return {{"PATH", "/usr/bin:/bin"},
                {"HOME", home.string()},
                {"XDG_RUNTIME_DIR", home.string()},
                {"GSETTINGS_BACKEND", "memory"},
                {"DBUS_SESSION_BUS_ADDRESS", session_.address()}};
    }

    void startOrlet() {
        orlet_ = home_.start(*desktop_);
        ASSERT_TRUE(orlet_->waitForErr("first frame", 30s)) << orlet_->err();
    }

    // Moves the real pointer onto the notch and waits for the open notch's tab bar.
    void hover() {
        desktop_->movePointer(middle, 4);
        ASSERT_TRUE(waitFor("page tab", "Media")) << tree_ << orlet_->err();
    }

    // What a screen reader finds of the application now.
    std::vector<Accessible> accessibles() const {
        const ChildProcess::Result listed =
            ChildProcess::run({python, ORLET_ACCESSIBLE_TREE, "Orlet"}, accessibilityEnvironment());
        return listed.exitCode == 0 ? parseTree(listed.out) : std::vector<Accessible>{};
    }

    // Reads the tree until an object on screen passes `wanted`; the last tree read stays in
    // `tree_`.
    std::optional<Accessible> waitFor(const std::function<bool(const Accessible&)>& wanted,
                                      std::chrono::milliseconds timeout = 20s) {
        std::optional<Accessible> found;
        eventually(
            [&] {
                tree_ = accessibles();
                const auto match = std::find_if(tree_.begin(), tree_.end(), wanted);
                if (match != tree_.end()) {
                    found = *match;
                }
                return found.has_value();
            },
            timeout);
        return found;
    }

    // An object with `role` and a name matching `pattern`.
    std::optional<Accessible> waitFor(const std::string& role, const std::string& pattern,
                                      std::chrono::milliseconds timeout = 20s) {
        return waitFor(
            [&](const Accessible& a) { return a.role == role && matches(a.name, pattern); },
            timeout);
    }

    // A real click through the panel's input shape on the tab called `title`, once the notch
    // has grown into place (the tab is where it was a moment ago), until the tab says it is
    // selected.
    void selectTab(const std::string& title) {
        std::optional<Accessible> before;
        const auto tab = waitFor([&](const Accessible& a) {
            if (a.role != "page tab" || a.name != title) {
                return false;
            }
            const bool settled = before && before->extents == a.extents;
            before = a;
            return settled;
        });
        ASSERT_TRUE(tab) << tree_;
        desktop_->click(tab->centreX(), tab->centreY());
        ASSERT_TRUE(eventually([&] {
            const auto now = waitFor("page tab", title, 2s);
            return now && now->selected;
        })) << title
            << " never selected:\n"
            << tree_;
    }

    Image screenshot(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return desktop_->screenshot("/tmp/orlet-open-notch-" + test + "-" + name + ".png");
    }

    void startMpv(const ToneTags& tags) {
        writeTone(home_.path() / "tone.wav", 120, tags);
        mpv_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{
                "mpv", "--no-config", "--really-quiet", "--idle=no", "--vo=null", "--ao=null",
                std::string("--script=") + mprisPlugin, (home_.path() / "tone.wav").string()},
            Environment{{"PATH", "/usr/bin:/bin"},
                        {"HOME", home_.path().string()},
                        {"DBUS_SESSION_BUS_ADDRESS", session_.address()}});
        ASSERT_TRUE(eventually([&] { return playerStatus() == "Playing"; }, 20s)) << mpv_->err();
    }

    // What playerctl, the desktop's own MPRIS client, says mpv is doing.
    std::string playerStatus() const {
        const ChildProcess::Result status = ChildProcess::run(
            {"playerctl", "-p", "mpv", "status"},
            {{"PATH", "/usr/bin:/bin"}, {"DBUS_SESSION_BUS_ADDRESS", session_.address()}});
        std::string out = status.out;
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    }

    DBusDaemon session_;
    DBusDaemon system_;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<BackgroundProcess> accessibilityBus_;
    OrletHome home_{{{"DBUS_SESSION_BUS_ADDRESS", session_.address()},
                     {"DBUS_SYSTEM_BUS_ADDRESS", system_.address()},
                     {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                     {"GSETTINGS_BACKEND", "memory"},
                     {"QT_LOGGING_RULES", "com.brambleowl.orlet.*.debug=true"},
                     // Nothing reaches the network; a refused port answers at once.
                     {"ORLET_LYRICS_URL", "http://127.0.0.1:9/"},
                     {"ORLET_FORECAST_URL", "http://127.0.0.1:9/"},
                     {"ORLET_GEOCODING_URL", "http://127.0.0.1:9/"}}};
    std::unique_ptr<BackgroundProcess> orlet_;
    std::unique_ptr<BackgroundProcess> mpv_;
    std::vector<Accessible> tree_;
};

TEST_F(OpenNotchDesktop, HoveringOpensTheNotchOnItsFirstTab) {
    startOrlet();
    // Closed, the notch has no tabs to offer.
    EXPECT_FALSE(waitFor("page tab", ".*", 1s)) << tree_;

    hover();
    std::vector<std::string> titles;
    for (const Accessible& accessible : tree_) {
        if (accessible.role == "page tab") {
            titles.push_back(accessible.name + (accessible.selected ? "*" : ""));
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Media*", "System", "Shelf", "Today", "Weather",
                                                "Activity"}))
        << tree_;
    // With no player on the bus, the media tab says so.
    EXPECT_TRUE(waitFor("label", "Nothing playing")) << tree_;
    EXPECT_TRUE(waitFor("label", "Play something in a music player or a browser")) << tree_;
    // Drawn as well as announced: the open body, far wider than the closed one, below the tabs,
    // once it has grown in from 0.92 of its size.
    int width = 0;
    EXPECT_TRUE(eventually([&] {
        width = screenshot("media").blackRunWidth(openBodyRow, middle);
        return width > 500;
    })) << width;
}

TEST_F(OpenNotchDesktop, AClickOnTheSystemTabShowsFourTilesOfTheMachinesLiveNumbers) {
    startOrlet();
    hover();
    selectTab("System");

    const auto cpu = waitFor("label", "CPU .*");
    ASSERT_TRUE(cpu) << tree_;
    std::smatch load;
    ASSERT_TRUE(std::regex_match(cpu->name, load, std::regex(R"(CPU (\d+)%)"))) << cpu->name;
    EXPECT_LE(std::stoi(load[1]), 100) << cpu->name;
    // A machine without GPU statistics says so in the tile rather than leaving it out.
    EXPECT_TRUE(waitFor("label", R"(GPU (\d+%, utilisation|—, unavailable))")) << tree_;

    const auto ram = waitFor("label", "RAM .*");
    ASSERT_TRUE(ram) << tree_;
    std::smatch memory;
    ASSERT_TRUE(
        std::regex_match(ram->name, memory, std::regex(R"(RAM (\d+\.\d) GB, of (\d+(\.\d)?) GB)")))
        << ram->name;
    // The total is the machine's, to the tenth the tile shows.
    EXPECT_NEAR(std::stod(memory[2]), memoryTotalGB(), 0.051) << ram->name;
    EXPECT_LE(std::stod(memory[1]), std::stod(memory[2])) << ram->name;

    // Used and free add up to the root volume, whatever the builds beside write meanwhile.
    const auto ssd = waitFor("label", "SSD .*");
    ASSERT_TRUE(ssd) << tree_;
    std::smatch storage;
    ASSERT_TRUE(std::regex_match(ssd->name, storage,
                                 std::regex(R"(SSD ([\d.]+) (GB|TB), ([\d.]+) (GB|TB) free)")))
        << ssd->name;
    const auto [used, usedRounding] = storageGB(storage[1], storage[2]);
    const auto [free, freeRounding] = storageGB(storage[3], storage[4]);
    EXPECT_NEAR(used + free, volumeTotalGB(), usedRounding + freeRounding) << ssd->name;
    screenshot("system");
}

TEST_F(OpenNotchDesktop, MusicFromMpvShowsItsTrackAndMovingTimeAndItsPauseButtonPausesMpv) {
    startMpv({"Orlet Tone", "The Test Signals", ""});
    startOrlet();
    hover();

    EXPECT_TRUE(waitFor("label", "Orlet Tone")) << tree_;
    EXPECT_TRUE(waitFor("label", "The Test Signals.*")) << tree_;
    const auto first = waitFor("label", R"(Elapsed \d+:\d\d)");
    ASSERT_TRUE(first) << tree_;
    const int start = secondsOf(first->name.substr(8)).value_or(0);
    // The time goes on once a second while the music plays.
    EXPECT_TRUE(waitFor([&](const Accessible& a) {
        return a.role == "label" && a.name.starts_with("Elapsed ") &&
               secondsOf(a.name.substr(8)).value_or(0) >= start + 2;
    })) << "from "
        << first->name << ":\n"
        << tree_;
    screenshot("playing");

    const auto pause = waitFor("push button", "Pause");
    ASSERT_TRUE(pause) << tree_;
    desktop_->click(pause->centreX(), pause->centreY());
    EXPECT_TRUE(eventually([&] { return playerStatus() == "Paused"; })) << playerStatus();
    EXPECT_TRUE(waitFor("push button", "Play")) << tree_;
}

TEST_F(OpenNotchDesktop, AnAgentHookFromTheHelperShowsARowInTheActivityTab) {
    home_.allowHelper();
    startOrlet();
    ASSERT_TRUE(orlet_->waitForErr("API listening on", 20s)) << orlet_->err();
    const std::string payload =
        R"({"session_id":"7c2e9a10-5b3d-4e6f-8a1b-2c3d4e5f6a7b","cwd":"/home/me/src/orlet",)"
        R"("hook_event_name":"UserPromptSubmit","prompt":"Fix the build"})";
    const ChildProcess::Result hook = ChildProcess::run({ORLET_HELPER_PATH, "agent-hook", "claude"},
                                                        home_.environment(), payload);
    ASSERT_EQ(hook.exitCode, 0) << hook.err;

    hover();
    selectTab("Activity");
    // The agent's name, the project folder and the prompt, as the hook told them.
    for (const char* text : {"Claude", "orlet", "Fix the build"}) {
        EXPECT_TRUE(waitFor("label", text)) << text << "\n" << tree_ << orlet_->err();
    }
    screenshot("activity");
}

TEST_F(OpenNotchDesktop, AMeetingInALocalCalendarShowsHowSoonItStartsInTheTodayTab) {
    // Starts in 61 minutes and 50 seconds: "in 1h 1m" for the next 50 seconds.
    const auto now = std::chrono::system_clock::now();
    const auto start = std::chrono::floor<std::chrono::seconds>(now + 61min + 50s);
    const std::time_t startTime = std::chrono::system_clock::to_time_t(start);
    const std::time_t nowTime = std::chrono::system_clock::to_time_t(now);
    std::tm startLocal{};
    std::tm nowLocal{};
    localtime_r(&startTime, &startLocal);
    localtime_r(&nowTime, &nowLocal);
    if (startLocal.tm_yday != nowLocal.tm_yday) {
        GTEST_SKIP() << "the meeting would fall on tomorrow, which the today tab leaves out";
    }
    const auto stamp = [](std::chrono::system_clock::time_point at) {
        const std::time_t time = std::chrono::system_clock::to_time_t(at);
        std::tm utc{};
        gmtime_r(&time, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return std::string(text);
    };
    const std::filesystem::path calendar =
        home_.path() / ".local/share/evolution/calendar/system/calendar.ics";
    std::filesystem::create_directories(calendar.parent_path());
    std::ofstream(calendar) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orlet tests//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:standup-e2e@orlet.test\r\n"
                            << "DTSTAMP:" << stamp(now) << "\r\nDTSTART:" << stamp(start)
                            << "\r\nDTEND:" << stamp(start + 30min)
                            << "\r\nSUMMARY:Team standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

    startOrlet();
    hover();
    selectTab("Today");
    EXPECT_TRUE(waitFor("label", "Team standup")) << tree_ << orlet_->err();
    EXPECT_TRUE(waitFor("label", ".* · in 1h 1m")) << tree_ << orlet_->err();
    screenshot("today");
}

} // namespace
} // namespace orlet::test
