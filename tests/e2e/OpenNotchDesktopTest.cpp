// The open notch in the running application, driven by the real pointer and read the way a
// screen reader reads it: over AT-SPI, from an accessibility bus of the test's own. Its tabs show
// the machine's own load, music from mpv over MPRIS and a coding agent's hooks.
#include "OpenNotchDesktop.h"

#include <ctime>
#include <fstream>
#include <sys/statvfs.h>

namespace orlet::test {
namespace {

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
