// The real host and library on a private session bus, against the scriptable test player.

#include "ChildProcess.h"
#include "EndlessHttpServer.h"
#include "OrletMedia/NowPlayingEncoder.h"
#include "PipedProcess.h"
#include "Platform/ProcessInfo.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "ToneFile.h"

#include <QByteArray>
#include <QUrl>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace orlet {
namespace {

using nlohmann::json;
using test::PipedProcess;
using namespace std::chrono_literals;

// The exact two-key message the helper writes when it has no player to report. Tests compare it to
// whole messages, so any extra key in a nothing-playing line makes the comparison fail.
const json nothingPlaying = {{"type", "nowPlaying"}, {"playing", false}};

// Parses every line the process has written so far, in order, so indexes in the result match
// indexes in lines(). A count returned by settle() can therefore serve as a starting index. A line
// that is not JSON makes json::parse throw, which fails the calling test.
std::vector<json> parsedLines(const PipedProcess& process) {
    std::vector<json> result;
    for (const std::string& line : process.lines()) {
        result.push_back(json::parse(line));
    }
    return result;
}

// A line of /proc/<pid>/status in bytes ("VmRSS" now, "VmHWM" at its peak); 0 once it is gone.
std::size_t memoryOf(pid_t pid, const std::string& key) {
    // If the file cannot be opened, for example because the process has exited, getline fails at
    // once and the function falls through to 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":")) {
            // stoull skips the blanks after the colon and stops at the unit. For example,
            // "VmRSS:\t  20480 kB" gives 20480 * 1024 = 20971520 bytes.
            return std::stoull(line.substr(key.size() + 1)) * 1024;
        }
    }
    // Callers compare the result with an upper bound, so a 0 from a vanished process always passes
    // a `< bound` check.
    return 0;
}

// Turns memoryOf's byte counts into MiB, both for the bounds and for the recorded PeakRssMiB
// properties.
constexpr std::size_t mebibyte = 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own bookkeeping, and a helper that runs several times slower.
constexpr std::size_t memoryScale = 3;
#else
// Multiplies the memory allowances in the hostile-player tests; 1 leaves them as written.
constexpr std::size_t memoryScale = 1;
#endif

// A private bus per test, so tests run side by side and never touch the user's session.
class MediaHelperBusTest : public testing::Test {
protected:
    // Each child started later (players, helper, mpv, playerctl) gets environment_. That
    // environment is built here from the daemon's address, a runtime directory that lives as long
    // as the fixture, and empty display variables. SetUp must therefore finish before any start
    // call.
    void SetUp() override {
        bus_ = std::make_unique<PipedProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
            test::environmentWith({}));
        // The daemon prints its address as its first line. Without it no child could reach the
        // bus, so the test stops here and shows the daemon's stderr.
        ASSERT_TRUE(bus_->waitForLines(1)) << bus_->err();
        environment_ = test::environmentWith({{"DBUS_SESSION_BUS_ADDRESS", bus_->lines()[0]},
                                              {"XDG_RUNTIME_DIR", runtime_.path().string()},
                                              {"DISPLAY", ""},
                                              {"WAYLAND_DISPLAY", ""}});
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory is held back for a while under the sanitizer; little, so growth shows.
        std::string& options = environment_["ASAN_OPTIONS"];
        // Keeps any ASAN_OPTIONS already inherited and appends with a ':' separator, which is only
        // needed when the value is non-empty.
        options += (options.empty() ? "" : ":") + std::string("quarantine_size_mb=4");
#endif
    }

    // The first line the player writes must be exactly {"ready":true}, so lines it records later
    // start at index 1. EXPECT is used instead of ASSERT because gtest's ASSERT cannot return from
    // a function that returns a value. A failed start is reported, and the test goes on with the
    // process.
    std::unique_ptr<PipedProcess> startPlayer(const std::string& name,
                                              const std::string& desktopEntry = "",
                                              const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         ORLET_SOURCE_DIR "/tests/support/mpris_test_player.py",
                                         "--name", name};
        // An empty desktop entry leaves the option out entirely, rather than passing an empty
        // value.
        if (!desktopEntry.empty()) {
            argv.insert(argv.end(), {"--desktop-entry", desktopEntry});
        }
        argv.insert(argv.end(), options.begin(), options.end());
        auto player = std::make_unique<PipedProcess>(argv, environment_);
        EXPECT_TRUE(player->waitForLines(1)) << player->err();
        EXPECT_EQ(player->lines().at(0), "{\"ready\":true}");
        return player;
    }

    // Runs the host with the library path as its one argument. It waits for two lines: the ready
    // line, then the first state line. Tests therefore search for messages from index 1 onward.
    std::unique_ptr<PipedProcess> startHelper() {
        auto helper = std::make_unique<PipedProcess>(
            std::vector<std::string>{ORLET_MEDIA_HOST_PATH, ORLET_MEDIA_LIBRARY_PATH},
            environment_);
        EXPECT_TRUE(helper->waitForLines(2)) << helper->err();
        EXPECT_EQ(helper->lines().at(0), "{\"type\":\"ready\"}");
        return helper;
    }

    // The first nowPlaying line after `from` that satisfies `matches`.
    static std::optional<json> waitForMessage(const PipedProcess& helper, std::size_t from,
                                              const std::function<bool(const json&)>& matches) {
        // On each poll, the helper's whole output is parsed again and scanned from `from`; the
        // result is nullopt if test::eventually gives up. Passing the count from helper->settle()
        // as `from` limits the match to lines written after that point.
        std::optional<json> found;
        test::eventually([&] {
            const std::vector<json> messages = parsedLines(helper);
            for (std::size_t index = from; index < messages.size(); ++index) {
                if (matches(messages[index])) {
                    found = messages[index];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    static std::function<bool(const json&)> titled(const std::string& title, bool playing) {
        return [=](const json& message) {
            // value("title", "") treats a message without a title, such as nothing playing, as
            // having an empty title. So it never matches a non-empty title.
            return message.value("title", "") == title && message["playing"] == playing;
        };
    }

    // A playing track; its id is the title made a valid object path.
    static std::string playing(const std::string& title, const std::string& extra = "") {
        // Each byte that is not alphanumeric becomes '_', so "song a" gets the track id /t/song_a
        // while "burst19" stays as it is. The title and `extra` are pasted into the JSON
        // unescaped. The title must therefore hold no quotes or backslashes, and `extra` must
        // start with a comma, as the art strings below do.
        std::string id = title;
        for (char& c : id) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return R"({"set":{"PlaybackStatus":"Playing","Metadata":{"xesam:title":")" + title +
               R"(","mpris:trackid":"/t/)" + id + "\"" + extra + "}}}";
    }

    // Declared first, so it is destroyed last, after bus_ and environment_.
    test::TemporaryDirectory runtime_;
    std::unique_ptr<PipedProcess> bus_;
    std::map<std::string, std::string> environment_;
};

// With no player on the bus, the helper writes exactly two lines: ready, then the exact
// nothing-playing message.
TEST_F(MediaHelperBusTest, ReadyThenExactlyNothingPlayingWithoutPlayers) {
    const auto helper = startHelper();
    EXPECT_EQ(helper->settle(), 2u);
    EXPECT_EQ(parsedLines(*helper).at(1), nothingPlaying);
}

TEST_F(MediaHelperBusTest, ReportsThePlayerWithAllTwelveKeys) {
    // The length is given explicitly because the bytes contain a NUL. The artwork must come back
    // through base64 byte for byte, NUL included.
    const std::string image = std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    const auto cover = runtime_.path() / "cover.png";
    std::ofstream(cover, std::ios::binary) << image;
    const auto player = startPlayer("test1", "org.example.Player.desktop");
    // Lengths and positions are in microseconds. 215000000 becomes a duration of 215.0 s, and the
    // position 12500000 sent next becomes an elapsed time of 12.5 s. Rate 1.5 passes through
    // unchanged.
    player->writeLine(
        R"({"set":{"PlaybackStatus":"Playing","Rate":1.5,"Metadata":{"xesam:title":"T","xesam:artist":["A","B"],"xesam:album":"Al","mpris:length":215000000,"mpris:trackid":"/t/1","mpris:artUrl":")" +
        QUrl::fromLocalFile(QString::fromStdString(cover.string())).toString().toStdString() +
        "\"}}}");
    player->writeLine(R"({"position":12500000})");
    ASSERT_TRUE(test::eventually([&] { return player->lines().size() == 1; }));

    // Wall-clock seconds just before the helper starts. The reported timestamp must fall between
    // one second before this and sixty seconds after it.
    const double before =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto helper = startHelper();
    const std::optional<json> message = waitForMessage(*helper, 1, titled("T", true));
    ASSERT_TRUE(message) << helper->err();
    // The expected parentBundleID is the application id found for the player's process, but only
    // when it differs from the desktop entry's name; otherwise it is null.
    const std::optional<std::string> processApp =
        ProcessInfo::shared().applicationId(player->pid());
    // The two artists are expected joined with ", ". The desktop entry's ".desktop" suffix is
    // dropped for bundleID. The timestamp is copied from the message because its exact value
    // cannot be known beforehand.
    json expected = {{"type", "nowPlaying"},
                     {"title", "T"},
                     {"artist", "A, B"},
                     {"album", "Al"},
                     {"duration", 215.0},
                     {"elapsed", 12.5},
                     {"rate", 1.5},
                     {"timestamp", (*message)["timestamp"]},
                     {"playing", true},
                     {"bundleID", "org.example.Player"},
                     {"parentBundleID", processApp && *processApp != "org.example.Player"
                                            ? json(*processApp)
                                            : json(nullptr)},
                     {"artworkID", NowPlayingEncoder::artworkID(image)},
                     {"artwork", QByteArray::fromStdString(image).toBase64().toStdString()}};
    EXPECT_EQ(*message, expected);
    const double timestamp = (*message)["timestamp"].get<double>();
    EXPECT_GE(timestamp, before - 1);
    EXPECT_LE(timestamp, before + 60);
}

TEST_F(MediaHelperBusTest, ArtworkIsSentOnceKeptAcrossATrackWithoutItAndResentAfterNothing) {
    const std::string imageA = "image A bytes";
    const std::string urlA =
        "data:image/png;base64," + QByteArray::fromStdString(imageA).toBase64().toStdString();
    const std::string art = R"(,"mpris:artUrl":")" + urlA + "\"";
    const auto player = startPlayer("art");
    const auto helper = startHelper();

    // `nothing` marks a step whose expected result is the exact nothing-playing message rather
    // than a titled one.
    struct Step {
        std::string command;
        std::string title;
        bool playing;
        bool artwork;
        bool nothing = false;
    };
    // Traced: one (with art) sends the image. Pausing it does not resend. two (no art) sends
    // nothing and reports a null id. three carries the same image as the last one sent, so it is
    // not sent again. Stopped reports nothing playing and forgets the image, so four sends it
    // again.
    const Step steps[] = {
        {playing("one", art), "one", true, true},
        {R"({"set":{"PlaybackStatus":"Paused"}})", "one", false, false},
        {playing("two"), "two", true, false},
        {playing("three", art), "three", true, false},
        {R"({"set":{"PlaybackStatus":"Stopped"}})", "", false, false, true},
        {playing("four", art), "four", true, true},
    };
    for (const Step& step : steps) {
        // Taking `from` after output settles makes the match come from this step's command, not
        // from an earlier line with the same title.
        const std::size_t from = helper->settle();
        player->writeLine(step.command);
        const auto message = waitForMessage(*helper, from, [&](const json& m) {
            return step.nothing ? m == nothingPlaying : titled(step.title, step.playing)(m);
        });
        ASSERT_TRUE(message) << step.command;
        EXPECT_EQ(message->contains("artwork"), step.artwork) << step.command;
        if (step.artwork) {
            EXPECT_EQ((*message)["artwork"],
                      QByteArray::fromStdString(imageA).toBase64().toStdString());
        }
        // Track two gives no artwork URL, so its artworkID is null. The following step still does
        // not resend image A, because the last image sent is kept across track two. Every other
        // titled step expects A's id.
        if (step.title == "two") {
            EXPECT_TRUE((*message)["artworkID"].is_null());
        } else if (!step.nothing) {
            EXPECT_EQ((*message)["artworkID"], NowPlayingEncoder::artworkID(imageA));
        }
    }
}

TEST_F(MediaHelperBusTest, ABurstOfChangesGivesOneLine) {
    const auto player = startPlayer("burst");
    const auto helper = startHelper();
    player->writeLine(playing("first"));
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("first", true)));
    const std::size_t before = helper->settle();

    // Twenty track changes go out in a single write, faster than the helper's quiet period.
    // Exactly one new line may follow: the one for burst19. The final '\n' is removed so the block
    // ends like a single line.
    std::string burst;
    for (int index = 0; index < 20; ++index) {
        burst += playing("burst" + std::to_string(index)) + "\n";
    }
    burst.pop_back();
    player->writeLine(burst);
    ASSERT_TRUE(waitForMessage(*helper, before, titled("burst19", true)));
    EXPECT_EQ(helper->settle(), before + 1);
}

TEST_F(MediaHelperBusTest, CommandsReachTheChosenPlayer) {
    const auto player = startPlayer("commands");
    const auto helper = startHelper();
    player->writeLine(playing("1"));
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("1", true)));
    const std::size_t before = helper->settle();

    // Traced against `expected`: "  pause  " is trimmed to Pause; "Pause" is ignored because words
    // are case sensitive. "seek 42.5" becomes SetPosition on /t/1 at 42500000 µs, and "seek x"
    // becomes SetPosition at 0. A bare "seek" and "stop" are ignored, and "refresh" makes no call.
    // That leaves seven calls.
    for (const char* line : {"  pause  ", "Pause", "seek 42.5", "seek x", "seek", "toggle", "next",
                             "previous", "play", "refresh", "stop"}) {
        helper->writeLine(line);
    }
    const std::vector<std::string> expected = {R"({"call":"Pause"})",
                                               R"({"call":"SetPosition","args":["/t/1",42500000]})",
                                               R"({"call":"SetPosition","args":["/t/1",0]})",
                                               R"({"call":"PlayPause"})",
                                               R"({"call":"Next"})",
                                               R"({"call":"Previous"})",
                                               R"({"call":"Play"})"};
    // The player's first line is its ready line, so seven calls make eight lines in all.
    ASSERT_TRUE(player->waitForLines(1 + expected.size()));
    EXPECT_EQ(player->settle(), 1 + expected.size());
    const std::vector<std::string> calls = player->lines();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), expected);
    // The commands' refreshes, collapsed.
    EXPECT_GE(helper->settle(), before + 1);

    // Without a track id a seek is a jump relative to the position now.
    player->writeLine(R"({"set":{"Metadata":{"xesam:title":"no id"}}})");
    player->writeLine(R"({"position":10000000})");
    ASSERT_TRUE(waitForMessage(*helper, before, titled("no id", true)));
    helper->writeLine("seek 12.5");
    // mpv reports its position behind its audio buffer, a fraction of a second short.
    ASSERT_TRUE(player->waitForLines(2 + expected.size()));
    EXPECT_EQ(player->lines().back(), R"({"call":"Seek","args":[2500000]})");
}

TEST_F(MediaHelperBusTest, APausedPlayerNeverStealsAndTheNewestPlayingWins) {
    const auto a = startPlayer("a", "org.example.A");
    const auto helper = startHelper();
    a->writeLine(playing("song a"));
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("song a", true)));

    auto b = startPlayer("b", "org.example.B");
    // b appears paused while a plays. The check after settle() scans every line and requires that
    // none ever carried b's title.
    b->writeLine(R"({"set":{"PlaybackStatus":"Paused","Metadata":{"xesam:title":"song b"}}})");
    std::size_t from = helper->settle();
    for (const json& message : parsedLines(*helper)) {
        EXPECT_NE(message.value("title", ""), "song b");
    }

    // Once b starts playing, it is the newest playing player and takes over, with its own desktop
    // entry as bundleID.
    b->writeLine(playing("song b"));
    ASSERT_TRUE(waitForMessage(*helper, from, titled("song b", true)));
    from = helper->settle();
    EXPECT_EQ(parsedLines(*helper).back()["bundleID"], "org.example.B");

    // b leaves: a, still playing, is what plays.
    b->closeInput();
    ASSERT_EQ(b->waitForExit(), 0);
    const auto afterB = waitForMessage(*helper, from, titled("song a", true));
    ASSERT_TRUE(afterB);
    EXPECT_EQ((*afterB)["bundleID"], "org.example.A");

    from = helper->settle();
    a->closeInput();
    ASSERT_EQ(a->waitForExit(), 0);
    // With the last player gone, the helper falls back to the exact nothing-playing message.
    EXPECT_TRUE(waitForMessage(*helper, from, [](const json& m) { return m == nothingPlaying; }));
}

TEST_F(MediaHelperBusTest, AKilledPlayerIsNothingPlaying) {
    const auto player = startPlayer("killed");
    const auto helper = startHelper();
    player->writeLine(playing("gone soon"));
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("gone soon", true)));
    const std::size_t from = helper->settle();
    // SIGKILL gives the player no chance to leave the bus in an orderly way. The helper must still
    // report nothing playing, and that must stay the last line, with no stale state written after
    // it.
    player->kill(SIGKILL);
    ASSERT_TRUE(player->waitForExit());
    EXPECT_TRUE(waitForMessage(*helper, from, [](const json& m) { return m == nothingPlaying; }));
    EXPECT_EQ(parsedLines(*helper).back(), nothingPlaying);
}

TEST_F(MediaHelperBusTest, EndOfInputEndsTheHelperWithStatusZero) {
    const auto helper = startHelper();
    // The refresh is still pending when input ends. The helper must exit with status 0 anyway.
    helper->writeLine("refresh");
    helper->closeInput();
    EXPECT_EQ(helper->waitForExit(), 0);
}

TEST_F(MediaHelperBusTest, WithoutASessionBusAnErrorLineAndStatusTwo) {
    // Points at a socket path inside the fresh runtime directory where nothing listens. The helper
    // must exit with status 2 after writing exactly one error line.
    environment_["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (runtime_.path() / "none").string();
    PipedProcess helper({ORLET_MEDIA_HOST_PATH, ORLET_MEDIA_LIBRARY_PATH}, environment_);
    EXPECT_EQ(helper.waitForExit(), 2);
    // Gives the reader time to collect stdout written just before the exit, so the line count is
    // complete.
    helper.settle(100ms);
    ASSERT_EQ(helper.lines().size(), 1u) << helper.err();
    EXPECT_EQ(json::parse(helper.lines()[0]),
              (json{{"type", "error"}, {"message", "D-Bus session bus not reachable"}}));
}

TEST_F(MediaHelperBusTest, TheHostSaysWhyItCannotLoadTheLibrary) {
    // A library path that does not exist. The host must exit with status 2, give its reason on
    // stderr only, and write nothing on stdout.
    PipedProcess host({ORLET_MEDIA_HOST_PATH, (runtime_.path() / "missing.so").string()},
                      environment_);
    EXPECT_EQ(host.waitForExit(), 2);
    EXPECT_TRUE(
        test::eventually([&] { return host.err().find("cannot load") != std::string::npos; }));
    EXPECT_TRUE(host.lines().empty());
}

// ---- hostile players and servers ----

TEST_F(MediaHelperBusTest, EndlessArtworkDownloadsAreDroppedAtTheCapAndWhenReplaced) {
    const std::string cover = std::string("\x89PNG\r\n\x1a\n cover", 14);
    // /cover.png is served with these bytes; the /endless/N paths are the never-ending streams the
    // test is named for.
    test::EndlessHttpServer server({{"/cover.png", cover}});
    const auto player = startPlayer("stream");
    const auto helper = startHelper();
    const std::size_t before = memoryOf(helper->pid(), "VmRSS");
    // Room for one image at the cap and the buffers around it, far from what the streams would
    // take without the cap.
    const std::size_t bound = before + memoryScale * 96 * mebibyte;

    const auto artAt = [&](const std::string& path) {
        return R"(,"mpris:artUrl":")" + server.url(path) + "\"";
    };
    // A new endless image every 70 ms for 3 s; stopped early should memory run away.
    for (int index = 0; index < 43 && memoryOf(helper->pid(), "VmRSS") < bound; ++index) {
        player->writeLine(playing("song", artAt("/endless/" + std::to_string(index))));
        std::this_thread::sleep_for(70ms);
    }
    player->writeLine(playing("song", artAt("/cover.png")));
    const auto withCover =
        waitForMessage(*helper, 1, [](const json& m) { return m.contains("artwork"); });
    // VmHWM is the process's peak resident size, so memory taken by a dropped download and freed
    // again still counts against the bound.
    const std::size_t peak = memoryOf(helper->pid(), "VmHWM");
    RecordProperty("PeakRssMiB", std::to_string(peak / mebibyte));

    ASSERT_TRUE(withCover) << helper->err();
    EXPECT_EQ(
        QByteArray::fromBase64(QByteArray::fromStdString((*withCover)["artwork"])).toStdString(),
        cover);
    // Only the message for the finished cover may carry image bytes; no part of an endless stream
    // may ever be sent.
    for (const json& message : parsedLines(*helper)) {
        EXPECT_TRUE(!message.contains("artwork") || message == *withCover) << "only the cover";
    }
    EXPECT_LT(peak, bound) << "peak " << peak / mebibyte << " MiB, at start " << before / mebibyte
                           << " MiB";
    // At least 10 of the 43 endless URLs must have been requested, showing that replaced downloads
    // were really started. After that, every connection must be closed within 5 s.
    EXPECT_GE(server.requests().size(), 10u) << "the streams were asked for";
    EXPECT_TRUE(test::eventually([&] { return server.openConnections() == 0; }, 5s))
        << server.openConnections() << " downloads still open";
}

// `sentence` names the test case through test::SentenceName; `flood` is a command line written to
// the player.
struct FloodCase {
    const char* sentence;
    std::string flood;
};

class MediaHelperFloodTest : public MediaHelperBusTest,
                             public testing::WithParamInterface<FloodCase> {};

TEST_P(MediaHelperFloodTest, ATrackChangeIsWrittenWithin300Milliseconds) {
    const auto player = startPlayer("flood");
    const auto helper = startHelper();
    player->writeLine(playing("before"));
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("before", true)));
    player->writeLine(GetParam().flood);
    // The flood is under way before the first change.
    std::this_thread::sleep_for(300ms);

    // Five track changes are made during the flood. For each one, the line count before the write
    // is the search start, and the time from the write to the matching line must stay under 300
    // ms.
    for (int index = 0; index < 5; ++index) {
        const std::string title = "during " + std::to_string(index);
        const std::size_t from = helper->lines().size();
        const auto changed = std::chrono::steady_clock::now();
        player->writeLine(playing(title));
        ASSERT_TRUE(waitForMessage(*helper, from, titled(title, true))) << title;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - changed);
        RecordProperty("Change" + std::to_string(index) + "Ms", std::to_string(took.count()));
        EXPECT_LT(took, 300ms) << title;
    }
}

// One flood sends Seeked signals every 0.04 s; the other sends PropertiesChanged with a Volume
// change every 0.045 s.
INSTANTIATE_TEST_SUITE_P(
    Floods, MediaHelperFloodTest,
    testing::Values(FloodCase{"Seeked every 40 ms", R"({"flood":{"every":0.04,"seeked":1000}})"},
                    FloodCase{"PropertiesChanged every 45 ms",
                              R"({"flood":{"every":0.045,"set":{"Volume":0.5}}})"}),
    test::SentenceName());

TEST_F(MediaHelperBusTest, AHungPlayerFloodingSignalsHoldsLittleAndEndOfInputStillEndsTheHelper) {
    // The player never answers GetAll, so every query the helper sends stays unanswered.
    const auto player = startPlayer("hung", "", {"--never-answer", "GetAll"});
    player->writeLine(playing("never read"));
    const auto helper = startHelper();
    const std::size_t before = memoryOf(helper->pid(), "VmRSS");
    // Queries that never complete may not pile up: over the 4 s flood, peak memory must stay
    // within 32 MiB, times memoryScale, above the start.
    const std::size_t bound = before + memoryScale * 32 * mebibyte;
    // Every signal asks for the whole state again, which the player never gives.
    player->writeLine(
        R"({"flood":{"every":0,"set":{"Volume":0.5},"invalidated":["Metadata","PlaybackStatus"]}})");
    const auto flooding = std::chrono::steady_clock::now();
    // Waits out the 4 s, or stops early once the bound is reached so the peak check reports it.
    while (std::chrono::steady_clock::now() - flooding < 4s &&
           memoryOf(helper->pid(), "VmRSS") < bound) {
        std::this_thread::sleep_for(50ms);
    }
    const std::size_t peak = memoryOf(helper->pid(), "VmHWM");
    RecordProperty("PeakRssMiB", std::to_string(peak / mebibyte));
    EXPECT_LT(peak, bound) << "peak " << peak / mebibyte << " MiB, at start " << before / mebibyte
                           << " MiB";

    // Even with queries still unanswered, closing input must end the helper with status 0 in under
    // a second.
    const auto closed = std::chrono::steady_clock::now();
    helper->closeInput();
    EXPECT_EQ(helper->waitForExit(5s), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - closed);
    RecordProperty("ExitMs", std::to_string(took.count()));
    EXPECT_LT(took, 1s);
}

TEST_F(MediaHelperBusTest, EndOfInputEndsTheHelperWhileNobodyReadsItsOutput) {
    const auto player = startPlayer("unread");
    const auto helper = startHelper();
    // Nothing drains the helper's stdout from here on.
    helper->stopReadingOutput();
    // A line larger than the pipe holds: the helper waits in the middle of writing it.
    player->writeLine(playing(std::string(256 * 1024, 'x')));
    std::this_thread::sleep_for(500ms);

    const auto closed = std::chrono::steady_clock::now();
    helper->closeInput();
    EXPECT_EQ(helper->waitForExit(5s), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - closed);
    RecordProperty("ExitMs", std::to_string(took.count()));
    EXPECT_LT(took, 1s);
}

// ---- against mpv with its MPRIS plugin, cross-checked with playerctl ----

const char* const mprisPlugin = "/usr/lib/mpv-mpris/mpris.so";

class MediaHelperMpvTest : public MediaHelperBusTest {
protected:
    void SetUp() override {
        // The skip happens before the base SetUp, so no bus is started when mpv or its plugin is
        // absent.
        if (::access("/usr/bin/mpv", X_OK) != 0 || ::access(mprisPlugin, R_OK) != 0) {
            GTEST_SKIP() << "mpv with its MPRIS plugin is not installed";
        }
        MediaHelperBusTest::SetUp();
        test::writeTone(runtime_.path() / "tone.wav", 120);
        // Null video and audio outputs mean mpv needs no display or sound device. --hr-seek makes
        // seeks land on the exact position the tests compare, and the forced media title is what
        // every mpv test matches on.
        mpv_ = std::make_unique<PipedProcess>(
            std::vector<std::string>{
                "mpv", "--no-config", "--really-quiet", "--idle=no", "--vo=null", "--ao=null",
                "--hr-seek=yes", std::string("--script=") + mprisPlugin,
                "--force-media-title=Orlet Tone", (runtime_.path() / "tone.wav").string()},
            environment_);
        // Waits until playerctl sees mpv playing, so each mpv test starts from a player already on
        // the bus and playing.
        ASSERT_TRUE(test::eventually([&] { return playerctl({"status"}) == "Playing"; }))
            << mpv_->err();
    }

    std::string playerctl(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {"playerctl", "-p", "mpv"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string out = test::ChildProcess::run(argv, environment_).out;
        // Trims the trailing newline and blanks playerctl prints, so results compare equal to
        // plain strings such as "Playing".
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
            out.pop_back();
        }
        return out;
    }

    // std::stod throws if playerctl prints no number, which fails the test.
    double playerctlPosition() const { return std::stod(playerctl({"position"})); }

    // Where the helper's message puts the player now.
    static double positionNow(const json& message) {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const double elapsed = message["elapsed"].get<double>();
        // While playing, the position moves on from `elapsed` at `rate`. For example, elapsed 3.0
        // with a timestamp 2 s ago at rate 1.0 gives 5.0. While paused, it is just `elapsed`.
        return message["playing"].get<bool>()
                   ? elapsed +
                         (now - message["timestamp"].get<double>()) * message["rate"].get<double>()
                   : elapsed;
    }

    std::unique_ptr<PipedProcess> mpv_;
};

TEST_F(MediaHelperMpvTest, ReportsWhatPlayerctlSees) {
    const auto helper = startHelper();
    // mpv names the track before it knows its length: wait for the line that has both.
    const auto message = waitForMessage(*helper, 1, [](const json& m) {
        return titled("Orlet Tone", true)(m) && m["duration"].is_number() &&
               m["elapsed"].is_number();
    });
    ASSERT_TRUE(message) << helper->err();
    EXPECT_EQ((*message)["title"], playerctl({"metadata", "--format", "{{title}}"}));
    // mpris:length is in microseconds, so dividing by 1e6 gives the seconds the helper reports.
    // The values must match exactly.
    EXPECT_DOUBLE_EQ((*message)["duration"].get<double>(),
                     std::stod(playerctl({"metadata", "mpris:length"})) / 1e6);
    EXPECT_EQ((*message)["bundleID"], "mpv");
    EXPECT_EQ((*message)["rate"], 1.0);
    EXPECT_TRUE((*message)["artworkID"].is_null());
    // Both positions are taken at slightly different moments, so one second of difference is
    // allowed.
    EXPECT_NEAR(positionNow(*message), playerctlPosition(), 1.0);
}

TEST_F(MediaHelperMpvTest, PausePlayAndSeekChangeMpv) {
    const auto helper = startHelper();
    ASSERT_TRUE(waitForMessage(*helper, 1, titled("Orlet Tone", true)));

    std::size_t from = helper->settle();
    helper->writeLine("pause");
    EXPECT_TRUE(test::eventually([&] { return playerctl({"status"}) == "Paused"; }));
    const auto paused = waitForMessage(*helper, from, [](const json& m) {
        return titled("Orlet Tone", false)(m) && m["elapsed"].is_number();
    });
    ASSERT_TRUE(paused);
    // Once paused, the reported elapsed time must be within 0.2 s of what playerctl reads.
    EXPECT_NEAR((*paused)["elapsed"].get<double>(), playerctlPosition(), 0.2);

    from = helper->settle();
    helper->writeLine("seek 12.5");
    // mpv reports its position behind its audio buffer, a fraction of a second short.
    EXPECT_TRUE(test::eventually([&] { return std::abs(playerctlPosition() - 12.5) < 0.5; }));
    // Any later line whose elapsed time is within 0.5 s of 12.5 shows that the helper saw the
    // seek.
    const auto sought = waitForMessage(*helper, from, [](const json& m) {
        return m.contains("elapsed") && std::abs(m["elapsed"].get<double>() - 12.5) < 0.5;
    });
    EXPECT_TRUE(sought);

    from = helper->settle();
    helper->writeLine("play");
    EXPECT_TRUE(test::eventually([&] { return playerctl({"status"}) == "Playing"; }));
    const auto resumed = waitForMessage(*helper, from, titled("Orlet Tone", true));
    ASSERT_TRUE(resumed);
    EXPECT_NEAR(positionNow(*resumed), playerctlPosition(), 1.0);
    // After resuming, the position must not have fallen back from the seek target.
    EXPECT_GE(playerctlPosition(), 12.0);
}

} // namespace
} // namespace orlet
