/*
 * Tests for NowPlayingService, which reads newline-ended JSON lines from a helper process, merges
 * them with the states of native players, and publishes one current track with artwork, tint,
 * application name and status. Harness builds the service over fakes for the launcher, the native
 * players and the background tasks, plus an application lookup map and a lyrics callback. It
 * records every onChange call, every lyrics publish and every infoChanged signal. Tests drive it
 * by feeding bytes through the fake launcher, pushing native states, advancing the manual clock
 * and finishing queued tint tasks. The service must be started before helper lines are fed, and it
 * reports running only after a ready line.
 */
#include "Media/NowPlayingService.h"

#include "MediaFakes.h"
#include "MediaPrinters.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TestNames.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <map>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using PlayerState = NativePlayerState::PlayerState;
using Status = NowPlayingService::Status;
using test::FakeBackgroundTasks;
using test::FakeHelperLauncher;
using test::FakeNativePlayers;

// The music player's id and the default source of native(); detail queries go only to this player
// (AskedOnlyOfTheMusicPlayer).
const std::string rhythmbox = NativePlayers::musicBundleID;
const std::string spotify = NativePlayers::spotifyBundleID;

// A solid square gives a predictable tint: red yields hue 0, green 120/360 and blue 240/360, as
// the artwork tests expect.
QByteArray png(QColor color, int size = 16) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One nowPlaying line; `extra` adds keys (starting with a comma).
std::string nowPlaying(const std::string& title, bool playing, const std::string& extra = "") {
    // No elapsed or timestamp keys unless `extra` adds them; `extra` is spliced in just before the
    // closing brace, and the trailing newline makes the line complete.
    return R"({"type":"nowPlaying","title":")" + title + R"(","playing":)" +
           (playing ? "true" : "false") + extra + "}\n";
}

// The artworkID decides whether artwork survives a later line that does not resend the bytes (see
// the ArtworkCase instances).
std::string withArtwork(const std::string& id, const QByteArray& bytes) {
    return R"(,"artworkID":")" + id + R"(","artwork":")" + bytes.toBase64().toStdString() + "\"";
}

// The service with fakes around it, and everything it reported.
struct Harness {
    // Declared before `service`, as are the map and the vectors the service's callbacks use;
    // members are destroyed in reverse order, so the service goes first.
    ManualClock clock;
    // Raw pointers into objects the service owns after construction; they stay valid only while
    // `service` lives.
    FakeHelperLauncher* launcher = nullptr;
    FakeNativePlayers* natives = nullptr;
    FakeBackgroundTasks* tasks = nullptr;
    // Looked up by bundle id through the Environment's lookup callback; tests fill it before the
    // matching lines arrive.
    std::map<std::string, DesktopEntry> apps;
    // Every info handed to the lyrics callback, including republishes of an unchanged state.
    std::vector<std::optional<NowPlayingInfo>> lyrics;
    // Each onChange call; the bool is true for a track change and false for a change of play state
    // alone.
    std::vector<std::pair<std::optional<NowPlayingInfo>, bool>> changes;
    int infoSignals = 0;
    std::unique_ptr<NowPlayingService> service;

    // The pointers are taken before the unique_ptrs are moved into the Environment, because a
    // moved-from unique_ptr is empty.
    Harness() {
        auto launcherOwned = std::make_unique<test::FakeHelperLauncher>();
        auto nativesOwned = std::make_unique<test::FakeNativePlayers>();
        auto tasksOwned = std::make_unique<test::FakeBackgroundTasks>();
        launcher = launcherOwned.get();
        natives = nativesOwned.get();
        tasks = tasksOwned.get();
        service = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
            clock,
            std::move(launcherOwned),
            std::move(nativesOwned),
            std::move(tasksOwned),
            [this](const std::string& id) -> std::optional<DesktopEntry> {
                // Unknown ids yield nullopt, which the service shows as no application name or
                // icon.
                const auto found = apps.find(id);
                return found == apps.end() ? std::nullopt
                                           : std::optional<DesktopEntry>(found->second);
            },
            [this](const std::optional<NowPlayingInfo>& info) { lyrics.push_back(info); },
        });
        // Set after construction and before any start, so no callback is missed.
        service->onChange = [this](const std::optional<NowPlayingInfo>& info, bool changed) {
            changes.emplace_back(info, changed);
        };
        // Counted apart from `changes` because the Qt signal and the callback fire under the same
        // rule, and the tests check both.
        QObject::connect(service.get(), &NowPlayingService::infoChanged, [this] { ++infoSignals; });
    }

    // The ready line is what moves the status from stopped to running (see
    // SplitAndJoinedLinesAreEachHandledOnce).
    void startRunning() {
        service->start();
        say(R"({"type":"ready"})"
            "\n");
    }
    void say(const std::string& bytes) { launcher->say(bytes); }
    // Everything written to the most recent launch, concatenated; a fresh launch starts empty.
    std::string input() const { return launcher->last().input; }
    // Delivered through the fake's onChange, as the native player watcher would; both time stamps
    // follow the manual clock, so merge decisions depend on advance() calls.
    void native(PlayerState state, const std::string& title,
                std::optional<double> position = std::nullopt,
                const std::string& bundleID = rhythmbox) {
        NativePlayerState s;
        s.bundleID = bundleID;
        s.state = state;
        s.title = title;
        s.position = position;
        s.positionDate = clock.date();
        s.updatedAt = clock.date();
        natives->onChange(s);
    }
    std::string shownTitle() const { return service->info() ? service->info()->title : "<none>"; }
};

// Reading the helper
// -------------------------------------------------------------------------------

TEST(NowPlayingServiceLines, SplitAndJoinedLinesAreEachHandledOnce) {
    Harness h;
    h.service->start();
    const std::string first = nowPlaying("One", true);
    const std::string second = nowPlaying("Two", true);
    // No newline yet, so the ready line is not handled and the status stays stopped.
    h.say(R"({"type":"re)");
    EXPECT_EQ(h.service->status(), Status::stopped());
    // The ready line completes here, but the first ten bytes of "One" wait for the rest, so no
    // change is reported yet.
    h.say("ady\"}\n" + first.substr(0, 10));
    EXPECT_EQ(h.service->status(), Status::running());
    EXPECT_TRUE(h.changes.empty());
    // The rest of "One", an empty line and a line that is not JSON, then a complete "Two": the two
    // junk lines cause no change, so exactly two changes arrive.
    h.say(first.substr(10) + "\n\nnot json\n" + second);
    ASSERT_EQ(h.changes.size(), 2u);
    EXPECT_EQ(h.changes[0].first->title, "One");
    EXPECT_EQ(h.changes[1].first->title, "Two");
    EXPECT_TRUE(h.changes[1].second);
}

// A repeated identical line republishes to the lyrics but fires neither onChange nor infoChanged.
TEST(NowPlayingServiceLines, TheSameStateAgainNotifiesNobody) {
    Harness h;
    h.startRunning();
    h.say(nowPlaying("One", true, R"(,"elapsed":3)"));
    h.say(nowPlaying("One", true, R"(,"elapsed":3)"));
    EXPECT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.infoSignals, 1);
    // The lyrics hear every publish, changed or not.
    EXPECT_EQ(h.lyrics.size(), 2u);
    // Only the play state differs, so a change is reported with the track-change flag false.
    h.say(nowPlaying("One", false, R"(,"elapsed":3)"));
    ASSERT_EQ(h.changes.size(), 2u);
    EXPECT_FALSE(h.changes[1].second) << "play state is not a track change";
}

// `sentence` names the test instance; `line` is what the helper says; `text` is the expected
// unavailable status text.
struct ErrorCase {
    const char* sentence;
    const char* line;
    const char* text;
};

class NowPlayingServiceErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(NowPlayingServiceErrors, ShowTheHelpersText) {
    Harness h;
    h.startRunning();
    h.say(std::string(GetParam().line) + "\n");
    EXPECT_EQ(h.service->status(), Status::unavailable(GetParam().text));
    // The QML key is checked apart from the status value, since views bind to the kind.
    EXPECT_EQ(test::qmlKey(h.service->statusKind()), "Unavailable");
}

// A message that is missing, not a string or empty all fall back to the fixed "Helper error" text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingServiceErrors,
    testing::Values(ErrorCase{"with a message", R"({"type":"error","message":"No bus"})", "No bus"},
                    ErrorCase{"without a message", R"({"type":"error"})", "Helper error"},
                    ErrorCase{"with a message that is not text", R"({"type":"error","message":3})",
                              "Helper error"},
                    ErrorCase{"with an empty message", R"({"type":"error","message":""})",
                              "Helper error"}),
    test::SentenceName());

// Lifecycle and restarts -----------------------------------------------------------------------

TEST(NowPlayingServiceHelper, SixthExitWithinAMinuteGivesUp) {
    Harness h;
    h.startRunning();
    // Each round: a crash, no relaunch at 999 ms, a relaunch at exactly 1 s, then 9 s more, so
    // rounds are 10 s apart.
    for (int exit = 1; exit <= 5; ++exit) {
        h.launcher->exit(1);
        h.clock.advance(999ms);
        EXPECT_EQ(h.launcher->launches.size(), static_cast<std::size_t>(exit));
        h.clock.advance(1ms);
        ASSERT_EQ(h.launcher->launches.size(), static_cast<std::size_t>(exit + 1))
            << "restart after exactly one second";
        h.clock.advance(9s); // exits at 0, 10, 20, 30, 40 s
    }
    // The sixth exit, 50 s after the first, falls within a minute of it, so the service gives up
    // and sets the crashing status.
    h.launcher->exit(std::nullopt); // at 50 s, by a signal
    EXPECT_EQ(h.service->status(), Status::unavailable("Helper keeps crashing"));
    h.clock.advance(10min);
    // Six launches in all: the first plus five restarts; after giving up, even ten minutes bring
    // none.
    EXPECT_EQ(h.launcher->launches.size(), 6u);
}

TEST(NowPlayingServiceHelper, ExitsSpreadOverMoreThanAMinuteKeepRestarting) {
    Harness h;
    h.startRunning();
    // An exit by signal (no status) counts as a crash just like a non-zero status.
    for (int exit = 1; exit <= 8; ++exit) {
        h.launcher->exit(std::nullopt);
        h.clock.advance(1s);
        ASSERT_EQ(h.launcher->launches.size(), static_cast<std::size_t>(exit + 1));
        h.clock.advance(15s); // one exit every 16 s: at most four in any minute
    }
    EXPECT_EQ(h.service->status(), Status::running());
}

// Status 2 gets its own message and is never restarted, even without a ready line first.
TEST(NowPlayingServiceHelper, StatusTwoMeansNoBusAndNoRestart) {
    Harness h;
    h.service->start();
    h.launcher->exit(2);
    EXPECT_EQ(h.service->status(),
              Status::unavailable("Media information is not accessible: no D-Bus session bus"));
    h.clock.advance(1min);
    EXPECT_EQ(h.launcher->launches.size(), 1u);
}

// stop closes the helper's input, terminates it and stops the native players, but the status
// changes only once the exit arrives.
TEST(NowPlayingServiceHelper, StopEndsTheHelperAndItsExitIsNoCrash) {
    Harness h;
    h.startRunning();
    h.service->stop();
    EXPECT_TRUE(h.launcher->last().inputClosed);
    EXPECT_TRUE(h.launcher->last().terminated);
    EXPECT_EQ(h.natives->stops, 1);
    // Writes are dropped once the helper is being stopped.
    h.service->write("refresh");
    EXPECT_EQ(h.input(), "") << "nothing is written to a helper being stopped";
    EXPECT_EQ(h.service->status(), Status::running()) << "until the exit arrives";
    h.launcher->exit(std::nullopt);
    // This exit was asked for, so it counts as no crash and starts no restart.
    EXPECT_EQ(h.service->status(), Status::stopped());
    h.clock.advance(1min);
    EXPECT_EQ(h.launcher->launches.size(), 1u);
}

// The crash schedules a restart one second later; stop cancels it before it fires.
TEST(NowPlayingServiceHelper, StopCancelsARestartThatIsStillWaiting) {
    Harness h;
    h.startRunning();
    h.launcher->exit(1);
    h.service->stop();
    h.clock.advance(1min);
    EXPECT_EQ(h.launcher->launches.size(), 1u);
}

// The old launch's exit arrives after the new launch exists; it must neither change the status nor
// schedule a restart.
TEST(NowPlayingServiceHelper, AStartBeforeTheOldHelperEndedKeepsTheNewOne) {
    Harness h;
    h.startRunning();
    h.service->stop();
    h.service->start();
    ASSERT_EQ(h.launcher->launches.size(), 2u);
    // The exit is delivered on the first launch's events, not through last(), to reach the old
    // helper.
    h.launcher->launches[0]->events.exited(std::nullopt);
    h.say(R"({"type":"ready"})"
          "\n");
    EXPECT_EQ(h.service->status(), Status::running());
    h.service->write("refresh");
    EXPECT_EQ(h.launcher->launches[1]->input, "refresh\n");
    h.clock.advance(1min);
    EXPECT_EQ(h.launcher->launches.size(), 2u) << "the old exit restarted nothing";
}

// The half line left by the crashed helper is dropped, so the next helper's first line parses
// alone.
TEST(NowPlayingServiceHelper, ALineCutOffByACrashDoesNotSpoilTheNextHelper) {
    Harness h;
    h.startRunning();
    h.say(R"({"type":"nowPlaying","tit)");
    h.launcher->exit(std::nullopt);
    // One second after the crash the restart happens, and the following bytes go to the new
    // launch.
    h.clock.advance(1s);
    h.say(R"({"type":"error","message":"second"})"
          "\n");
    EXPECT_EQ(h.service->status(), Status::unavailable("second"));
}

// Two scopes, each with a fresh Harness: a missing helper, then a launch that fails; neither is
// retried.
TEST(NowPlayingServiceHelper, MissingLibraryAndLaunchFailureAreShown) {
    {
        Harness h;
        h.launcher->bundled = false;
        h.service->start();
        EXPECT_EQ(h.service->status(),
                  Status::unavailable("Helper not bundled (run via make run)"));
        EXPECT_TRUE(h.launcher->launches.empty());
        // The native players are started even though no helper can be launched.
        EXPECT_EQ(h.natives->starts, 1) << "the native players work without the helper";
    }
    {
        Harness h;
        h.service->start();
        h.launcher->last().events.failedToStart("Permission denied");
        EXPECT_EQ(h.service->status(),
                  Status::unavailable("Could not start helper: Permission denied"));
        h.clock.advance(1min);
        EXPECT_EQ(h.launcher->launches.size(), 1u);
    }
}

// Artwork and tint
// ---------------------------------------------------------------------------------

TEST(NowPlayingServiceArtwork, TintFollowsTheArtworkInTheBackground) {
    // The artwork appears at once, but the tint is computed only in a background task, so it stays
    // empty until the task finishes.
    Harness h;
    h.startRunning();
    h.say(nowPlaying("One", true, withArtwork("1-a", png(Qt::red))));
    ASSERT_TRUE(h.service->artwork());
    EXPECT_EQ(h.service->artwork()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(h.service->tint(), std::nullopt);
    ASSERT_EQ(h.tasks->waiting.size(), 1u);
    h.tasks->finishAll();
    // A pure red artwork gives full saturation and value at hue 0.
    EXPECT_EQ(h.service->tint(), QColor::fromHsvF(0, 1, 1));
}

// Two tint tasks are queued, one per artwork, and they are finished one at a time from the front.
TEST(NowPlayingServiceArtwork, AStaleTintIsDropped) {
    Harness h;
    h.startRunning();
    h.say(nowPlaying("One", true, withArtwork("1-a", png(Qt::red))));
    h.say(nowPlaying("Two", true, withArtwork("2-b", png(Qt::blue))));
    // The red result belongs to artwork "1-a", which is no longer shown, so it is discarded.
    h.tasks->finish(0); // red, for an artwork no longer shown
    EXPECT_EQ(h.service->tint(), std::nullopt);
    h.tasks->finish(0);
    ASSERT_TRUE(h.service->tint());
    // The second task is the blue one, which matches the shown artwork "2-b": hue 240/360.
    EXPECT_NEAR(h.service->tint()->hueF(), 240.0 / 360, 0.002);
}

// `next` follows a line carrying artwork "1-a" whose tint has already been computed; `kept` says
// whether the artwork and tint survive it.
struct ArtworkCase {
    const char* sentence;
    std::string next; // the line after a track with artwork "1-a"
    bool kept;
};

class NowPlayingServiceArtworkKept : public testing::TestWithParam<ArtworkCase> {};

// The artwork and the tint are kept or dropped together.
TEST_P(NowPlayingServiceArtworkKept, AfterTheNextLine) {
    Harness h;
    h.startRunning();
    h.say(nowPlaying("One", true, withArtwork("1-a", png(Qt::red))));
    h.tasks->finishAll();
    h.say(GetParam().next);
    EXPECT_EQ(h.service->artwork().has_value(), GetParam().kept);
    EXPECT_EQ(h.service->tint().has_value(), GetParam().kept);
}

// Artwork is kept whenever the next line repeats id "1-a", even with missing or bad bytes or a new
// title; it is dropped when the line has no id, when nothing plays or when the title is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingServiceArtworkKept,
    testing::Values(
        ArtworkCase{"same track, bytes not resent",
                    nowPlaying("One", false, R"(,"artworkID":"1-a")"), true},
        ArtworkCase{"same track, bad Base64 counts as none",
                    nowPlaying("One", false, R"(,"artworkID":"1-a","artwork":"@@@")"), true},
        ArtworkCase{"new track with the same artwork id, bytes not resent",
                    nowPlaying("Two", true, R"(,"artworkID":"1-a")"), true},
        ArtworkCase{"new track without artwork", nowPlaying("Two", true), false},
        ArtworkCase{"nothing playing", "{\"type\":\"nowPlaying\",\"playing\":false}\n", false},
        ArtworkCase{"an empty title", nowPlaying("", true), false}),
    test::SentenceName());

// The application's icon and name come from the matching entry's fourth and third values; an entry
// with an empty name shows its id, and an unknown id shows nothing.
TEST(NowPlayingServiceArtwork, TheApplicationIconAndNameFollowThePlayer) {
    Harness h;
    h.apps["firefox"] = DesktopEntry{"firefox", "/usr/share/applications/firefox.desktop",
                                     "Firefox", "firefox-esr"};
    h.apps["mpv"] = DesktopEntry{"mpv", "/usr/share/applications/mpv.desktop", "", ""};
    h.startRunning();
    h.say(nowPlaying("One", true, R"(,"bundleID":"firefox")"));
    EXPECT_EQ(h.service->appIcon(), QString("firefox-esr"));
    EXPECT_EQ(h.service->appName(), QString("Firefox"));
    h.say(nowPlaying("One", true, R"(,"bundleID":"mpv")"));
    EXPECT_EQ(h.service->appIcon(), std::nullopt);
    EXPECT_EQ(h.service->appName(), QString("mpv")) << "the id when the entry has no name";
    h.say(nowPlaying("One", true, R"(,"bundleID":"unknown")"));
    EXPECT_EQ(h.service->appName(), std::nullopt);
}

// Merging the two sources
// ---------------------------------------------------------------------------

TEST(NowPlayingServiceMerge, AnEmptyTitleFromTheHelperShowsThePausedMusicPlayer) {
    // While the helper plays, it beats the paused native player; once the helper reports an empty
    // title, it counts as nothing and the paused native state shows.
    Harness h;
    h.startRunning();
    h.say(nowPlaying("Video", true, R"(,"bundleID":"firefox")"));
    h.native(PlayerState::paused, "Song", 10);
    EXPECT_EQ(h.shownTitle(), "Video");
    h.say(nowPlaying("", false));
    EXPECT_EQ(h.shownTitle(), "Song");
    EXPECT_EQ(h.service->nativeSource(), rhythmbox);
}

// A playing native player is preferred to a paused helper track, even one that changed 5 s later.
TEST(NowPlayingServiceMerge, MusicPlayingBeatsAPausedVideoThatChangedLater) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Song", 10);
    h.clock.advance(5s);
    h.say(nowPlaying("Video", false, R"(,"bundleID":"firefox")"));
    EXPECT_EQ(h.shownTitle(), "Song");
}

// With both playing, the later change time wins; position updates alone keep the helper's change
// time.
TEST(NowPlayingServiceMerge, WhenBothPlayTheMoreRecentChangeWins) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Song", 10);
    h.clock.advance(5s);
    h.say(nowPlaying("Video", true, R"(,"bundleID":"firefox")"));
    EXPECT_EQ(h.shownTitle(), "Video");
    EXPECT_EQ(h.service->nativeSource(), std::nullopt);
    h.clock.advance(5s);
    // Only the position moved: the helper's change time stays, so this is no newer change.
    h.say(nowPlaying("Video", true, R"(,"bundleID":"firefox","elapsed":9)"));
    EXPECT_EQ(h.shownTitle(), "Video");
    // The native change now counts as the later one, and a new title is reported as a track
    // change.
    h.native(PlayerState::playing, "Song 2", 0);
    EXPECT_EQ(h.shownTitle(), "Song 2");
    ASSERT_FALSE(h.changes.empty());
    EXPECT_TRUE(h.changes.back().second);
}

// A paused helper line with the same title displaces the playing native state: nativeSource is
// cleared and the helper's paused state is shown.
TEST(NowPlayingServiceMerge, TheHelperReportingTheMusicPlayerItselfWins) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Song", 10);
    h.clock.advance(1s);
    h.say(nowPlaying("Song", false, R"(,"bundleID":"org.gnome.Rhythmbox3")"));
    EXPECT_EQ(h.service->nativeSource(), std::nullopt);
    EXPECT_FALSE(h.service->info()->isPlaying);
}

// Any native change asks the helper for a fresh report by writing "refresh".
TEST(NowPlayingServiceMerge, ANativeChangeAsksTheHelperToRefresh) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::paused, "Song", 10);
    EXPECT_EQ(h.input(), "refresh\n");
}

// Quitting drops a player only if it is the current native source; a stopped state drops it as
// well, and the helper's track shows again.
TEST(NowPlayingServiceMerge, AStoppedOrQuittingPlayerIsDropped) {
    Harness h;
    h.startRunning();
    h.say(nowPlaying("Video", false, R"(,"bundleID":"firefox")"));
    h.native(PlayerState::playing, "Song", 10);
    EXPECT_EQ(h.shownTitle(), "Song");
    h.natives->onQuit(spotify);
    EXPECT_EQ(h.shownTitle(), "Song") << "another player quit";
    h.natives->onQuit(rhythmbox);
    EXPECT_EQ(h.shownTitle(), "Video");
    h.native(PlayerState::playing, "Song", 10);
    h.native(PlayerState::stopped, "");
    EXPECT_EQ(h.shownTitle(), "Video");
}

// `first` is the play state of a state at position 10; `secondTitle` belongs to a state 4 s later
// that has no position.
struct CarryCase {
    const char* sentence;
    PlayerState first;
    std::string secondTitle;
    std::optional<double> expected; // position of the second state, 4 s later
};

class NowPlayingServiceCarry : public testing::TestWithParam<CarryCase> {};

// Same title and playing projects 10 + 4 = 14; same title and paused keeps 10; another title has
// no position. The stamp is always the time of the second state.
TEST_P(NowPlayingServiceCarry, PositionOfAStateWithoutOne) {
    Harness h;
    h.startRunning();
    h.native(GetParam().first, "Song", 10, spotify);
    h.clock.advance(4s);
    h.native(PlayerState::paused, GetParam().secondTitle, std::nullopt, spotify);
    ASSERT_TRUE(h.service->info());
    EXPECT_EQ(h.service->info()->elapsed, GetParam().expected);
    EXPECT_EQ(h.service->info()->timestamp, h.clock.date());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingServiceCarry,
    testing::Values(CarryCase{"same track, was playing: projected", PlayerState::playing, "Song",
                              14.0},
                    CarryCase{"same track, was paused: kept", PlayerState::paused, "Song", 10.0},
                    CarryCase{"another track: none", PlayerState::playing, "Other", std::nullopt}),
    test::SentenceName());

// Music details ---------------------------------------------------------------------------------

TEST(NowPlayingServiceDetails, AskedOnlyOfTheMusicPlayer) {
    // Details are asked only of the music player, and only while its state lacks a position; a
    // later state with a position asks nothing more.
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Song", std::nullopt, spotify);
    EXPECT_TRUE(h.natives->detailQueries.empty());
    h.native(PlayerState::playing, "Track", std::nullopt, rhythmbox);
    EXPECT_EQ(h.natives->detailQueries.size(), 1u);
    // Same track with a position: nothing more to ask.
    h.native(PlayerState::playing, "Track", 3, rhythmbox);
    EXPECT_EQ(h.natives->detailQueries.size(), 1u);
}

// The answer comes 2 s after the state, and its position is stamped at the answer's time, not the
// state's.
TEST(NowPlayingServiceDetails, TheAnswerBringsPositionArtworkAndTint) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::paused, "Track");
    ASSERT_EQ(h.natives->detailQueries.size(), 1u);
    h.clock.advance(2s);
    h.natives->detailQueries[0](42.0, png(Qt::green));
    ASSERT_TRUE(h.service->info());
    EXPECT_EQ(h.service->info()->elapsed, 42.0);
    EXPECT_EQ(h.service->info()->timestamp, h.clock.date());
    ASSERT_TRUE(h.service->artwork());
    EXPECT_EQ(h.service->tint(), std::nullopt);
    h.tasks->finishAll();
    ASSERT_TRUE(h.service->tint());
    // Pure green gives hue 120/360.
    EXPECT_NEAR(h.service->tint()->hueF(), 120.0 / 360, 0.002);
    EXPECT_EQ(h.natives->detailQueries.size(), 1u) << "the answer asks nothing again";
}

// An answer without a position sets the artwork and tint but does not trigger a new query, which
// would otherwise repeat without end.
TEST(NowPlayingServiceDetails, ArtworkWithoutAPositionDoesNotAskForEver) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Track");
    h.natives->detailQueries[0](std::nullopt, png(Qt::green));
    h.tasks->finishAll();
    EXPECT_TRUE(h.service->tint());
    EXPECT_EQ(h.natives->detailQueries.size(), 1u);
    EXPECT_TRUE(h.tasks->waiting.empty());
}

// The query was made for "Track"; the answer arrives after "Next track", so its position and
// artwork are ignored and no tint task is queued.
TEST(NowPlayingServiceDetails, AnAnswerForAnEarlierTrackIsDropped) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Track");
    h.native(PlayerState::playing, "Next track");
    h.natives->detailQueries[0](42.0, png(Qt::green));
    EXPECT_EQ(h.service->info()->elapsed, std::nullopt);
    EXPECT_EQ(h.service->artwork(), std::nullopt);
    EXPECT_TRUE(h.tasks->waiting.empty());
}

// Commands and seeking ----------------------------------------------------------------------------

struct CommandCase {
    // `playingAfter` empty means the command leaves the shown info untouched.
    const char* sentence;
    MediaCommand command;
    bool wasPlaying;
    std::optional<bool> playingAfter; // none: info unchanged
};

class NowPlayingServiceCommands : public testing::TestWithParam<CommandCase> {};

// The line stamps elapsed 10 at the start time; 5 s later the command is written to the helper,
// and play, pause and toggle update the local info at once without calling onChange.
TEST_P(NowPlayingServiceCommands, GoToTheHelperAndProjectAtOnce) {
    const CommandCase& c = GetParam();
    Harness h;
    h.startRunning();
    // Seconds since the epoch as a double, the unit of the helper's timestamp key.
    const auto start = std::chrono::duration<double>(h.clock.date().time_since_epoch()).count();
    h.say(nowPlaying("One", c.wasPlaying,
                     R"(,"elapsed":10,"duration":300,"timestamp":)" + std::to_string(start)));
    const std::optional<NowPlayingInfo> before = h.service->info();
    const std::size_t changes = h.changes.size();
    h.clock.advance(5s);
    h.service->send(c.command);
    EXPECT_EQ(h.input(), std::string(word(c.command)) + "\n");
    EXPECT_EQ(h.changes.size(), changes) << "no change callback for a local projection";
    if (!c.playingAfter) {
        EXPECT_EQ(h.service->info(), before);
        return;
    }
    EXPECT_EQ(h.service->info()->isPlaying, *c.playingAfter);
    // Projected to the moment of the command: 10 + 5 = 15 if it was playing, or 10 if it was
    // paused.
    EXPECT_EQ(h.service->info()->elapsed, c.wasPlaying ? 15.0 : 10.0);
    EXPECT_EQ(h.service->info()->timestamp, h.clock.date());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingServiceCommands,
    testing::Values(
        CommandCase{"toggle while playing pauses", MediaCommand::toggle, true, false},
        CommandCase{"toggle while paused plays", MediaCommand::toggle, false, true},
        CommandCase{"play", MediaCommand::play, false, true},
        CommandCase{"pause", MediaCommand::pause, true, false},
        CommandCase{"next changes nothing here", MediaCommand::next, true, std::nullopt},
        CommandCase{"previous changes nothing here", MediaCommand::previous, true, std::nullopt}),
    test::SentenceName());

// With a native source shown, the command and the seek go to that player, and nothing new is
// written to the helper.
TEST(NowPlayingServiceCommands, ANativeSourceGetsTheCommandsInstead) {
    Harness h;
    h.startRunning();
    h.native(PlayerState::playing, "Song", 10, spotify);
    const std::string before = h.input();
    h.service->send(MediaCommand::next);
    h.service->seek(-5);
    EXPECT_EQ(h.input(), before);
    ASSERT_EQ(h.natives->commands.size(), 1u);
    EXPECT_EQ(h.natives->commands[0], std::make_pair(MediaCommand::next, spotify));
    ASSERT_EQ(h.natives->seeks.size(), 1u);
    // The seek of -5 reaches the native player clamped to 0.
    EXPECT_EQ(h.natives->seeks[0], std::make_pair(0.0, spotify));
}

// `seconds` is the requested seek; `line` is the exact text written after "seek"; `elapsed` is the
// expected local position.
struct SeekCase {
    const char* sentence;
    double seconds;
    const char* line;
    double elapsed;
};

class NowPlayingServiceSeek : public testing::TestWithParam<SeekCase> {};

// The shortest decimal that reads back as the same double, with no exponent and always a
// fractional part; negative values become 0.0.
TEST_P(NowPlayingServiceSeek, SendsTheShortestDecimal) {
    Harness h;
    h.startRunning();
    h.say(nowPlaying("One", true, R"(,"elapsed":100)"));
    h.service->seek(GetParam().seconds);
    EXPECT_EQ(h.input(), std::string("seek ") + GetParam().line + "\n");
    const std::string sent = std::string(GetParam().line);
    // Parsing the text must give back the requested value after clamping.
    EXPECT_EQ(std::stod(sent), std::max(GetParam().seconds, 0.0)) << "reads back the same";
    EXPECT_EQ(h.service->info()->elapsed, GetParam().elapsed);
    EXPECT_EQ(h.service->info()->timestamp, h.clock.date());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingServiceSeek,
    testing::Values(SeekCase{"before the start goes to the start", -3, "0.0", 0},
                    SeekCase{"a fraction", 42.5, "42.5", 42.5},
                    SeekCase{"a whole number keeps a fractional part", 30, "30.0", 30},
                    SeekCase{"a tiny value in plain decimals", 1e-7, "0.0000001", 1e-7},
                    SeekCase{"the shortest of a value with no exact binary form", 0.1 + 0.2,
                             "0.30000000000000004", 0.1 + 0.2}),
    test::SentenceName());

// NaN cannot be sent as a position, so nothing is written.
TEST(NowPlayingServiceCommands, ASeekToNoNumberIsIgnored) {
    Harness h;
    h.startRunning();
    h.service->seek(std::nan(""));
    EXPECT_EQ(h.input(), "");
}

// What the views bind to
// -------------------------------------------------------------------------------

struct PropertyStep {
    // `changed` lists the property names expected to notify during this step, in the order the
    // watch reports them.
    const char* sentence;
    std::function<void(Harness&)> action;
    std::vector<std::string> changed;
};

// One session, step by step: each property's signal fires exactly when its value changes.
TEST(NowPlayingServiceProperties, NotifyExactlyWhenTheirValueChanges) {
    // Steps share one harness, so each expectation holds only after all the steps before it.
    Harness h;
    h.apps["firefox"] = DesktopEntry{"firefox", "/usr/share/applications/firefox.desktop",
                                     "Firefox", "firefox-esr"};
    test::PropertyWatch watch(*h.service);
    const std::string firefoxRed =
        R"(,"bundleID":"firefox")" + withArtwork("1-a", png(Qt::red)) + R"(,"elapsed":3)";
    // The repeated line notifies nothing. A second error changes only the text, because the status
    // kind is already unavailable. Native start and stop swap every value that depends on the
    // source.
    const PropertyStep steps[] = {
        {"the helper says it is ready", [](Harness& h) { h.startRunning(); }, {"status"}},
        {"a track with artwork from a browser",
         [&](Harness& h) { h.say(nowPlaying("One", true, firefoxRed)); },
         {"appIcon", "appName", "artwork", "info"}},
        {"the tint is computed", [](Harness& h) { h.tasks->finishAll(); }, {"displayTint", "tint"}},
        {"the same line again",
         [&](Harness& h) { h.say(nowPlaying("One", true, firefoxRed)); },
         {}},
        {"the track pauses",
         [&](Harness& h) { h.say(nowPlaying("One", false, firefoxRed)); },
         {"info"}},
        {"a native player starts playing",
         [](Harness& h) { h.native(PlayerState::playing, "Song", 10); },
         {"appIcon", "appName", "artwork", "displayTint", "info", "nativeSource", "tint"}},
        {"the native player stops",
         [](Harness& h) { h.native(PlayerState::stopped, "Song"); },
         {"appIcon", "appName", "artwork", "displayTint", "info", "nativeSource", "tint"}},
        {"the helper reports an error",
         [](Harness& h) {
             h.say(R"({"type":"error","message":"No bus"})"
                   "\n");
         },
         {"status", "statusText"}},
        {"another error text",
         [](Harness& h) {
             h.say(R"({"type":"error"})"
                   "\n");
         },
         {"statusText"}},
    };
    // SCOPED_TRACE adds the step's sentence to any failure message.
    for (const PropertyStep& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action(h);
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        // Any fault the watch reports fails the step.
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
    }
}

// Before start: status Stopped, no track, position 0 and a white display tint.
TEST(NowPlayingServiceProperties, StatusAndTrackAsTheViewsReadThem) {
    Harness h;
    // No StatusKind key may begin with a lower-case letter, since QML does not expose enum keys
    // that do.
    EXPECT_TRUE(test::lowerCaseKeys<NowPlayingService::StatusKind>().empty());
    EXPECT_EQ(test::qmlKey(h.service->statusKind()), "Stopped");
    EXPECT_FALSE(h.service->track().isPresent());
    EXPECT_EQ(h.service->track().title(), "");
    EXPECT_EQ(h.service->currentPosition(), 0);
    EXPECT_EQ(h.service->displayTint(), QColor(Qt::white));

    h.startRunning();
    EXPECT_EQ(test::qmlKey(h.service->statusKind()), "Running");
    h.say(nowPlaying("One", true, R"(,"artist":"Ana","album":"Blue","duration":200,"elapsed":3)"));
    // Read through Qt's property system, the way the views bind to it.
    const NowPlayingTrack track = h.service->property("info").value<NowPlayingTrack>();
    EXPECT_TRUE(track.isPresent());
    EXPECT_EQ(track.title(), "One");
    EXPECT_EQ(track.byline(), "Ana \u00b7 Blue");
    EXPECT_EQ(track.duration(), 200);
    EXPECT_TRUE(track.isPlaying());
    // The seek stamps elapsed 3 at the current time, and playing advances it: 3 + 2 = 5.
    h.service->seek(3);
    h.clock.advance(2s);
    EXPECT_DOUBLE_EQ(h.service->currentPosition(), 5);
}

// Artist and album are joined by a middle dot; an empty or absent part is left out, and a missing
// track has an empty byline.
TEST(NowPlayingServiceProperties, TheBylineJoinsWhatIsKnown) {
    const struct {
        std::optional<std::string> artist;
        std::optional<std::string> album;
        const char* byline;
    } table[] = {
        {"Ana", "Blue", "Ana \u00b7 Blue"}, {"Ana", std::nullopt, "Ana"},
        {std::nullopt, "Blue", "Blue"},     {"", "Blue", "Blue"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& row : table) {
        NowPlayingInfo info;
        info.title = "One";
        info.artist = row.artist;
        info.album = row.album;
        EXPECT_EQ(NowPlayingTrack(info).byline(), QString::fromUtf8(row.byline));
    }
    EXPECT_EQ(NowPlayingTrack(std::nullopt).byline(), "");
}

} // namespace
} // namespace orlet
