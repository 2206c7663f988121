/*
 * Drives the helper's parts one by one without a bus: command parsing, input line splitting, JSON
 * encoding with artwork sent only when it changes, player choice, the helper loop, artwork lookup,
 * and the HTTP response parser. The MediaHelper tests replace the source and process monitor with
 * fakes that store every callback. The test decides when each query is answered, when each command
 * is delivered and when a process exits. Time moves only through ManualClock::advance, so timing
 * rules can be checked to the millisecond.
 */
#include "EndlessHttpServer.h"
#include "LoopbackHttpServer.h"
#include "OrletMedia/ArtworkDownload.h"
#include "OrletMedia/ArtworkStore.h"
#include "OrletMedia/CommandLineSplitter.h"
#include "OrletMedia/HelperCommand.h"
#include "OrletMedia/HttpResponseParser.h"
#include "OrletMedia/MediaHelper.h"
#include "OrletMedia/NowPlayingEncoder.h"
#include "OrletMedia/PlayerChooser.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Kind = HelperCommand::Kind;

// ---- input lines ----

struct CommandCase {
    const char* sentence;
    std::string line;
    // nullopt means the line is ignored: no command is sent and no refresh is scheduled.
    std::optional<HelperCommand> expected;
};

class HelperCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(HelperCommandTest, Parses) {
    EXPECT_EQ(HelperCommand::parse(GetParam().line), GetParam().expected);
}

// Traced: lines are trimmed of blanks and line ends first, so "  pause  \r\n" is pause and "seek "
// is a bare seek. They are then split at single spaces, so "seek  42" has an empty second field.
// That field, like "x", "4x", "-3", "inf" and "nan", becomes seek 0. A tab does not split, so
// "pause\tnow" is one unknown word.
INSTANTIATE_TEST_SUITE_P(
    Lines, HelperCommandTest,
    testing::Values(
        CommandCase{"blanks around pause are trimmed", "  pause  \r\n", HelperCommand{Kind::pause}},
        CommandCase{"words are case sensitive", "Pause", std::nullopt},
        CommandCase{"each command word", "toggle", HelperCommand{Kind::toggle}},
        CommandCase{"next", "next", HelperCommand{Kind::next}},
        CommandCase{"previous", "previous", HelperCommand{Kind::previous}},
        CommandCase{"play with extra fields", "play now", HelperCommand{Kind::play}},
        CommandCase{"refresh", "refresh", HelperCommand{Kind::refresh}},
        CommandCase{"seek to a decimal", "seek 42.5", HelperCommand{Kind::seek, 42.5}},
        CommandCase{"seek to a non number is 0", "seek x", HelperCommand{Kind::seek, 0}},
        CommandCase{"seek with trailing junk is 0", "seek 4x", HelperCommand{Kind::seek, 0}},
        CommandCase{"seek alone is ignored", "seek", std::nullopt},
        CommandCase{"seek with a trailing blank is seek alone", "seek ", std::nullopt},
        CommandCase{"split at single blanks so two blanks give an empty field", "seek  42",
                    HelperCommand{Kind::seek, 0}},
        CommandCase{"negative seek is 0", "seek -3", HelperCommand{Kind::seek, 0}},
        CommandCase{"infinite seek is 0", "seek inf", HelperCommand{Kind::seek, 0}},
        CommandCase{"nan seek is 0", "seek nan", HelperCommand{Kind::seek, 0}},
        CommandCase{"a tab is not a field separator", "pause\tnow", std::nullopt},
        CommandCase{"empty line", "   ", std::nullopt},
        CommandCase{"unknown word", "stop", std::nullopt}),
    test::SentenceName());

// feed returns only complete lines and keeps the unfinished tail for the next call; finish hands
// back that tail.
TEST(CommandLineSplitterTest, CutsLinesAt511BytesAndKeepsTheRestForLater) {
    CommandLineSplitter splitter;
    EXPECT_EQ(splitter.feed("pau"), std::vector<std::string>{});
    EXPECT_EQ(splitter.feed("se\nplay\nne"), (std::vector<std::string>{"pause", "play"}));
    EXPECT_EQ(splitter.finish(), "ne");

    // Once 511 bytes have gathered without a newline, they are given out as a line of their own,
    // and "pause" becomes the next line.
    const std::string longLine = std::string(511, 'a') + "pause\n";
    EXPECT_EQ(splitter.feed(longLine), (std::vector<std::string>{std::string(511, 'a'), "pause"}));
    EXPECT_EQ(splitter.finish(), "");
}

// ---- output lines ----

nlohmann::json parsed(const std::string& line) {
    // Every encoder output must be exactly one compact line ending in '\n' before it is parsed.
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, compact";
    return nlohmann::json::parse(line);
}

NowPlayingSnapshot track(std::string title, std::optional<std::string> artwork) {
    // Only the title, artwork and playing flag are set. The other fields keep their defaults,
    // which the encoder writes as null.
    NowPlayingSnapshot snapshot;
    snapshot.title = std::move(title);
    snapshot.artwork = std::move(artwork);
    snapshot.playing = true;
    return snapshot;
}

TEST(NowPlayingEncoderTest, NothingPlayingHasExactlyTwoKeys) {
    NowPlayingEncoder encoder;
    EXPECT_EQ(parsed(encoder.nothingPlaying()),
              (nlohmann::json{{"type", "nowPlaying"}, {"playing", false}}));
    // A snapshot with an empty title is encoded as nothing playing, even though its playing flag
    // is true.
    EXPECT_EQ(parsed(encoder.encode(track("", std::nullopt))),
              (nlohmann::json{{"type", "nowPlaying"}, {"playing", false}}));
    EXPECT_EQ(parsed(NowPlayingEncoder::ready()), (nlohmann::json{{"type", "ready"}}));
}

TEST(NowPlayingEncoderTest, AllTwelveKeysWithNullForMissingValues) {
    NowPlayingEncoder encoder;
    const nlohmann::json message = parsed(encoder.encode(track("T", std::nullopt)));
    // Twelve keys, each missing value written as null. There is no "artwork" key because no image
    // was given.
    EXPECT_EQ(message, (nlohmann::json{{"type", "nowPlaying"},
                                       {"title", "T"},
                                       {"artist", nullptr},
                                       {"album", nullptr},
                                       {"duration", nullptr},
                                       {"elapsed", nullptr},
                                       {"rate", nullptr},
                                       {"timestamp", nullptr},
                                       {"playing", true},
                                       {"bundleID", nullptr},
                                       {"parentBundleID", nullptr},
                                       {"artworkID", nullptr}}));
}

TEST(NowPlayingEncoderTest, ArtworkIDIsLengthAndFnvHash) {
    // The id is the byte count, a dash and hexadecimal digits, so "hello" starts with 5 and the
    // empty string with 0. Embedded NUL bytes count: equal bytes give equal ids, and one differing
    // byte gives a different id.
    EXPECT_EQ(NowPlayingEncoder::artworkID("hello"), "5-a430d84680aabd0b");
    EXPECT_EQ(NowPlayingEncoder::artworkID(""), "0-cbf29ce484222325");
    EXPECT_EQ(NowPlayingEncoder::artworkID(std::string("\0\x01", 2)),
              NowPlayingEncoder::artworkID(std::string("\0\x01", 2)));
    EXPECT_NE(NowPlayingEncoder::artworkID(std::string("\0\x01", 2)),
              NowPlayingEncoder::artworkID(std::string("\0\x02", 2)));
}

struct ArtworkStep {
    // `sendsArtwork` says whether the line must carry the "artwork" key with the image bytes.
    std::optional<NowPlayingSnapshot> snapshot; // none: nothing playing
    bool sendsArtwork;
};

TEST(NowPlayingEncoderTest, ArtworkTravelsOnlyWhenItsIdChanges) {
    const std::string imageA = std::string("\x89PNG\0a", 6);
    const std::string imageB = "\xff\xd8 jpeg b";
    const ArtworkStep steps[] = {
        {track("one", imageA), true},
        {track("one", imageA), false},       // same track, new play state
        {track("two", std::nullopt), false}, // no artwork: the last one is kept
        {track("three", imageA), false},     // so the same image is not sent again
        {track("four", imageB), true},
        {std::nullopt, false}, // nothing playing forgets the last one
        {track("five", imageB), true},
    };
    NowPlayingEncoder encoder;
    // One encoder runs through every step, because whether an image is sent depends on what it
    // sent before.
    for (std::size_t index = 0; index < std::size(steps); ++index) {
        const ArtworkStep& step = steps[index];
        const nlohmann::json message =
            parsed(step.snapshot ? encoder.encode(*step.snapshot) : encoder.nothingPlaying());
        EXPECT_EQ(message.contains("artwork"), step.sendsArtwork) << "step " << index;
        if (step.snapshot && step.snapshot->artwork) {
            // Whenever a step has an image, the id is written even when the bytes are not sent
            // again.
            EXPECT_EQ(message["artworkID"], NowPlayingEncoder::artworkID(*step.snapshot->artwork));
            if (step.sendsArtwork) {
                const QByteArray bytes = QByteArray::fromBase64(
                    QByteArray::fromStdString(message["artwork"].get<std::string>()));
                EXPECT_EQ(bytes.toStdString(), *step.snapshot->artwork) << "bytes exactly";
            }
        } else if (step.snapshot) {
            EXPECT_TRUE(message["artworkID"].is_null());
        }
    }
}

// ---- choosing the player ----

using Status = PlayerChooser::Status;

// With `vanishes` set, the step removes the player and its status and track are not used.
struct ChoiceStep {
    std::string name;
    Status status;
    std::string track;
    bool vanishes = false;
};

struct ChoiceCase {
    const char* sentence;
    std::vector<ChoiceStep> steps;
    std::optional<std::string> expected;
};

class PlayerChooserTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PlayerChooserTest, Chooses) {
    PlayerChooser chooser;
    for (const ChoiceStep& step : GetParam().steps) {
        if (step.vanishes) {
            chooser.remove(step.name);
        } else {
            chooser.update(step.name, step.status, step.track);
        }
    }
    EXPECT_EQ(chooser.current(), GetParam().expected);
}

// Traced for "a player pausing later does not steal": a pauses, b plays, a plays and so becomes
// the newest playing player, then a pauses. b is still playing, so b is chosen. A repeated
// identical update leaves the order alone, and a stopped player is never chosen.
INSTANTIATE_TEST_SUITE_P(
    Players, PlayerChooserTest,
    testing::Values(
        ChoiceCase{"no players", {}, std::nullopt},
        ChoiceCase{"a stopped player is never chosen", {{"a", Status::stopped, "t"}}, std::nullopt},
        ChoiceCase{"a paused player appearing later does not steal",
                   {{"a", Status::playing, "t"}, {"b", Status::paused, "t"}},
                   "a"},
        ChoiceCase{"a player pausing later does not steal",
                   {{"a", Status::paused, "t"},
                    {"b", Status::playing, "t"},
                    {"a", Status::playing, "t"},
                    {"a", Status::paused, "t"}},
                   "b"},
        ChoiceCase{"the newest playing player wins",
                   {{"a", Status::playing, "t"}, {"b", Status::playing, "t"}},
                   "b"},
        ChoiceCase{"resuming makes a player the newest",
                   {{"a", Status::playing, "t"},
                    {"b", Status::playing, "t"},
                    {"a", Status::paused, "t"},
                    {"a", Status::playing, "t"}},
                   "a"},
        ChoiceCase{
            "a new track while playing makes a player the newest",
            {{"a", Status::playing, "1"}, {"b", Status::playing, "1"}, {"a", Status::playing, "2"}},
            "a"},
        ChoiceCase{
            "repeating the same state changes nothing",
            {{"a", Status::playing, "1"}, {"b", Status::playing, "1"}, {"a", Status::playing, "1"}},
            "b"},
        ChoiceCase{"with none playing the most recently active paused one",
                   {{"a", Status::playing, "t"},
                    {"b", Status::playing, "t"},
                    {"b", Status::paused, "t"},
                    {"a", Status::paused, "t"}},
                   "a"},
        ChoiceCase{"a vanished player hands over to the other",
                   {{"a", Status::paused, "t"}, {"b", Status::playing, "t"}, {"b", {}, "", true}},
                   "a"}),
    test::SentenceName());

// ---- the helper's loop on the manual clock ----

class FakeSource : public NowPlayingSource {
public:
    // start only stores the callback; the test completes the start later through finishStart.
    void start(std::function<void()> started) override { started_ = std::move(started); }
    void query(std::function<void(std::optional<NowPlayingSnapshot>)> answer) override {
        // Each query is recorded unanswered. Tests answer by index, so answers[n] is the (n+1)-th
        // query the helper made.
        answers.push_back(std::move(answer));
    }
    void send(const HelperCommand& command, std::function<void()> done) override {
        // Commands are recorded together with their done callbacks, so a test decides when, or
        // whether, each one counts as delivered.
        sent.push_back(command);
        deliveries.push_back(std::move(done));
    }

    // Clears started_ while calling it, so a second call would invoke an empty std::function and
    // throw std::bad_function_call.
    void finishStart() { std::exchange(started_, nullptr)(); }

    std::vector<std::function<void(std::optional<NowPlayingSnapshot>)>> answers;
    std::vector<HelperCommand> sent;
    std::vector<std::function<void()>> deliveries;

private:
    std::function<void()> started_;
};

class FakeProcesses : public ProcessMonitor {
public:
    class FakeWatch : public Watch {
    public:
        FakeWatch(FakeProcesses& owner, pid_t pid) : owner_(owner), pid_(pid) {}
        // The owning FakeProcesses must outlive every watch it hands out, since the destructor
        // writes into it.
        ~FakeWatch() override { owner_.watched.erase(pid_); }

    private:
        FakeProcesses& owner_;
        pid_t pid_;
    };

    // Stores the exit callback by pid. The returned watch removes that entry when destroyed, so
    // `watched` holds exactly the watches the helper still owns.
    std::unique_ptr<Watch> watch(pid_t pid, std::function<void()> exited) override {
        watched[pid] = std::move(exited);
        return std::make_unique<FakeWatch>(*this, pid);
    }
    // A pid counts as gone only after the test adds it to `gone`.
    bool isGone(pid_t pid) const override { return gone.contains(pid); }

    std::map<pid_t, std::function<void()>> watched;
    std::set<pid_t> gone;
};

class MediaHelperTest : public testing::Test {
public:
    // Completing the source's start here means every test begins with the ready line written and
    // the first query already outstanding as answers[0].
    MediaHelperTest() {
        helper.start();
        source.finishStart();
    }

    std::vector<nlohmann::json> messages() const {
        std::vector<nlohmann::json> result;
        for (const std::string& line : lines) {
            result.push_back(nlohmann::json::parse(line));
        }
        return result;
    }

    // Declared before `helper`, which holds references to them, so they are built before it and
    // destroyed after it.
    ManualClock clock;
    FakeSource source;
    FakeProcesses processes;
    std::vector<std::string> lines;
    MediaHelper helper{source, processes, clock,
                       [this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(MediaHelperTest, ReadyFirstThenTheStateAtOnce) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "{\"type\":\"ready\"}\n");
    // The first query goes out as soon as the source has started, with no delay on the clock.
    ASSERT_EQ(source.answers.size(), 1u) << "asked without delay";
    source.answers[0](std::nullopt);
    EXPECT_EQ(messages().back(), (nlohmann::json{{"type", "nowPlaying"}, {"playing", false}}));
}

// Changes at 0 and 30 ms. The query comes 60 ms after the last one, at 90 ms: at 89 ms there is
// still one query, and at 90 ms there are two. No further change means no further query.
TEST_F(MediaHelperTest, ABurstGivesOneRefreshOnceQuietForTheLastDelay) {
    source.answers[0](std::nullopt);
    source.onChange(NowPlayingSource::Change::player);
    clock.advance(30ms);
    source.onChange(NowPlayingSource::Change::player);
    clock.advance(59ms);
    EXPECT_EQ(source.answers.size(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(source.answers.size(), 2u) << "60 ms after the second";
    clock.advance(1s);
    EXPECT_EQ(source.answers.size(), 2u);
}

struct DelayCase {
    const char* sentence;
    std::function<void(MediaHelperTest&)> trigger;
    std::chrono::milliseconds delay;
};

class MediaHelperDelayTest : public MediaHelperTest,
                             public testing::WithParamInterface<DelayCase> {};

// Each trigger must wait exactly its delay: one millisecond short there is no new query, and at
// the delay there is one.
TEST_P(MediaHelperDelayTest, RefreshesAfterItsDelay) {
    const DelayCase& delays = GetParam();
    // A player with a process, so there is something to exit.
    NowPlayingSnapshot playing = track("T", std::nullopt);
    // A pid makes the helper watch the process, which gives the exit trigger a callback to call.
    playing.pid = 4242;
    source.answers[0](playing);
    delays.trigger(*this);
    clock.advance(delays.delay - 1ms);
    EXPECT_EQ(source.answers.size(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(source.answers.size(), 2u);
}

// Delays traced from the cases: 60 ms after a player change, 150 ms after a command or refresh
// line, 200 ms after a player leaves, and 250 ms after the watched process exits.
INSTANTIATE_TEST_SUITE_P(
    Triggers, MediaHelperDelayTest,
    testing::Values(
        DelayCase{"a player change",
                  [](MediaHelperTest& t) { t.source.onChange(NowPlayingSource::Change::player); },
                  60ms},
        DelayCase{"a player leaving",
                  [](MediaHelperTest& t) { t.source.onChange(NowPlayingSource::Change::vanished); },
                  200ms},
        DelayCase{"a command", [](MediaHelperTest& t) { t.helper.handleLine("next"); }, 150ms},
        DelayCase{"a refresh", [](MediaHelperTest& t) { t.helper.handleLine("refresh"); }, 150ms},
        DelayCase{"the watched process exiting",
                  [](MediaHelperTest& t) { t.processes.watched.at(4242)(); }, 250ms}),
    test::SentenceName());

TEST_F(MediaHelperTest, IgnoredLinesScheduleNothingAndSendNothing) {
    // Lines the parser rejects neither schedule a refresh nor reach the source. A seek with a
    // value does both.
    for (const char* line : {"Pause", "seek", "", "stop"}) {
        helper.handleLine(line);
    }
    EXPECT_FALSE(helper.isRefreshPending());
    EXPECT_TRUE(source.sent.empty());
    helper.handleLine("seek 42.5");
    EXPECT_TRUE(helper.isRefreshPending());
    EXPECT_EQ(source.sent, (std::vector<HelperCommand>{{Kind::seek, 42.5}}));
}

TEST_F(MediaHelperTest, ARefreshWhileAQueryIsOnItsWayAsksAgainOnceItIsAnswered) {
    // A query is already outstanding from the start, so refreshNow does not send a second one. The
    // request is remembered and asked as soon as the first answer is written.
    helper.refreshNow();
    ASSERT_EQ(source.answers.size(), 1u) << "one query at a time";
    source.answers[0](track("old", std::nullopt));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messages().back()["title"], "old");
    ASSERT_EQ(source.answers.size(), 2u) << "asked again at once";
    source.answers[1](track("new", std::nullopt));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messages().back()["title"], "new");
    EXPECT_FALSE(helper.isQuerying());
}

// A player (or a caller) that never pauses must not hold the state back: whatever keeps
// arriving, a query goes out at the latest `maximumWait` after a change, and its answer is
// written even when it takes longer than that.
struct FloodCase {
    const char* sentence;
    std::function<void(MediaHelperTest&)> trigger;
    std::chrono::milliseconds every;
    std::chrono::milliseconds answerAfter;
};

class MediaHelperFloodTest : public MediaHelperTest,
                             public testing::WithParamInterface<FloodCase> {};

TEST_P(MediaHelperFloodTest, EveryChangeIsAskedAboutWithinTheMaximumWait) {
    const FloodCase& flood = GetParam();
    source.answers[0](std::nullopt);
    // Query i here corresponds to source.answers[i + 1], since answers[0] was answered before the
    // loop.
    struct Query {
        Clock::TimePoint asked;
        Clock::TimePoint answered;
    };
    std::vector<Query> queries;
    std::vector<Clock::TimePoint> changes;
    // Counts the answer callbacks already called, starting at 1 for the initial query answered
    // above.
    std::size_t answered = 1;
    // Records the ask time of every query not yet seen, and the time it is due to be answered,
    // answerAfter later. It also checks that no more than one query is ever outstanding.
    const auto note = [&] {
        while (queries.size() < source.answers.size() - 1) {
            queries.push_back({clock.now(), clock.now() + flood.answerAfter});
        }
        EXPECT_LE(source.answers.size() - answered, 1u) << "one query at a time";
    };
    // Three seconds of changes, then a quiet second.
    for (auto elapsed = 0ms; elapsed < 4s; elapsed += 1ms) {
        // Steps through 4 s in 1 ms ticks and fires the trigger every `every` ms during the first
        // 3 s.
        if (elapsed < 3s && elapsed % flood.every == 0ms) {
            changes.push_back(clock.now());
            flood.trigger(*this);
        }
        note();
        // The oldest outstanding query is answered once its due time has come. Each answer must
        // write exactly one line, however late it arrives.
        if (answered < source.answers.size() && queries[answered - 1].answered <= clock.now()) {
            const std::size_t before = lines.size();
            source.answers[answered++](track("T", std::nullopt));
            EXPECT_EQ(lines.size(), before + 1) << "every answer is written";
            note();
        }
        clock.advance(1ms);
        note();
    }

    // Each change must be followed by a query asked at or after it. That query must go out within
    // maximumWait, or, if a query was already outstanding, no later than that query's answer. For
    // example, a change at 1000 ms during a query asked at 900 ms and answered at 1300 ms allows
    // the next query until max(1000 + maximumWait, 1300).
    for (const Clock::TimePoint change : changes) {
        // The query on its way then may have been asked before the change; the next one counts.
        Clock::TimePoint busyUntil = change;
        const Query* next = nullptr;
        for (const Query& query : queries) {
            if (query.asked < change && query.answered > change) {
                busyUntil = query.answered;
            }
            if (query.asked >= change && next == nullptr) {
                next = &query;
            }
        }
        ASSERT_NE(next, nullptr) << "a change left unasked";
        EXPECT_LE(next->asked, std::max(change + MediaHelper::maximumWait, busyUntil))
            << "change at " << (change - changes.front()) / 1ms << " ms";
    }
}

// The 400 ms case answers more slowly than changes arrive, so the answer time, not maximumWait,
// sets the limit for changes made while a query is outstanding.
INSTANTIATE_TEST_SUITE_P(
    Floods, MediaHelperFloodTest,
    testing::Values(
        FloodCase{"a player change every 40 ms",
                  [](MediaHelperTest& t) { t.source.onChange(NowPlayingSource::Change::player); },
                  40ms, 5ms},
        FloodCase{"a player change every 50 ms answered after 400 ms",
                  [](MediaHelperTest& t) { t.source.onChange(NowPlayingSource::Change::player); },
                  50ms, 400ms},
        FloodCase{"a player leaving every 150 ms",
                  [](MediaHelperTest& t) { t.source.onChange(NowPlayingSource::Change::vanished); },
                  150ms, 5ms},
        FloodCase{"a refresh line every 100 ms",
                  [](MediaHelperTest& t) { t.helper.handleLine("refresh"); }, 100ms, 5ms}),
    test::SentenceName());

TEST_F(MediaHelperTest, FollowsTheNowPlayingProcessAndReportsItGone) {
    NowPlayingSnapshot first = track("T", std::nullopt);
    first.pid = 100;
    // The playing snapshot's pid becomes the one watched process.
    source.answers[0](first);
    EXPECT_EQ(processes.watched.size(), 1u);
    EXPECT_TRUE(processes.watched.contains(100));

    // A new player: the old watch ends, the new one starts; even without a title.
    helper.refreshNow();
    NowPlayingSnapshot untitled;
    untitled.pid = 200;
    // A snapshot without a title still moves the watch to the new pid.
    source.answers[1](untitled);
    EXPECT_FALSE(processes.watched.contains(100));
    EXPECT_TRUE(processes.watched.contains(200));

    // The framework still names the player but its process is gone.
    processes.gone.insert(200);
    helper.refreshNow();
    NowPlayingSnapshot stale = track("T", std::string("img"));
    stale.pid = 200;
    // The source still names a title and an image, but the pid is marked gone. The helper must
    // report the exact nothing-playing message instead.
    source.answers[2](stale);
    EXPECT_EQ(messages().back(), (nlohmann::json{{"type", "nowPlaying"}, {"playing", false}}));

    helper.refreshNow();
    // Nothing playing drops the watch, and watchedPid falls back to 0.
    source.answers[3](std::nullopt);
    EXPECT_TRUE(processes.watched.empty());
    EXPECT_EQ(helper.watchedPid(), 0);
}

TEST_F(MediaHelperTest, EndOfInputWaitsForCommandsOnTheirWayButNotForever) {
    bool finished = false;
    // A command still on its way holds finish back until its delivery callback runs.
    helper.handleLine("pause");
    helper.finish([&] { finished = true; });
    EXPECT_FALSE(finished);
    source.deliveries[0]();
    EXPECT_TRUE(finished);

    bool finishedAgain = false;
    helper.handleLine("play");
    helper.finish([&] { finishedAgain = true; });
    // If the delivery never comes, finish completes exactly finishGrace after it was called. A
    // delivery after that does not call the finished callback a second time.
    clock.advance(MediaHelper::finishGrace - 1ms);
    EXPECT_FALSE(finishedAgain);
    clock.advance(1ms);
    EXPECT_TRUE(finishedAgain);
    source.deliveries[1](); // late: nothing more happens
}

TEST_F(MediaHelperTest, EndOfInputWithNothingOnItsWayEndsAtOnce) {
    bool finished = false;
    // With no command outstanding, the finished callback runs before finish returns.
    helper.finish([&] { finished = true; });
    EXPECT_TRUE(finished);
}

// ---- artwork sources ----

TEST(ArtworkStoreTest, DataUrlsDecodeBase64AndPercentEncoding) {
    // Percent escapes are resolved before base64 decoding, so an escaped payload decodes like a
    // plain one. A non-base64 payload is percent-decoded, and %00 gives a NUL byte. Invalid
    // base64, or a URL without a comma, gives nullopt.
    EXPECT_EQ(ArtworkStore::decodeDataUrl("data:image/png;base64,aGVsbG8="), "hello");
    EXPECT_EQ(ArtworkStore::decodeDataUrl("data:image/png;base64,aGVs%62G8%3D"), "hello");
    EXPECT_EQ(ArtworkStore::decodeDataUrl("data:,a%00b"), std::string("a\0b", 3));
    EXPECT_EQ(ArtworkStore::decodeDataUrl("data:image/png;base64,!!!"), std::nullopt);
    EXPECT_EQ(ArtworkStore::decodeDataUrl("data:image/png;base64"), std::nullopt);
}

TEST(ArtworkStoreTest, ReadsRegularFilesOnly) {
    const test::TemporaryDirectory directory;
    const auto image = directory.path() / "cover.png";
    std::ofstream(image, std::ios::binary) << std::string("\x89PNG\0\x01", 6);
    ManualClock clock;
    ArtworkStore store(clock);
    EXPECT_EQ(store.lookup(QUrl::fromLocalFile(QString::fromStdString(image)).toString()),
              std::string("\x89PNG\0\x01", 6));

    // A FIFO would block the loop, a device would never end.
    const auto fifo = directory.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, a device, a missing file and an unsupported scheme all give nullopt instead of
    // blocking or reading without end.
    EXPECT_EQ(ArtworkStore::readFile(QString::fromStdString(fifo)), std::nullopt);
    EXPECT_EQ(ArtworkStore::readFile("/dev/zero"), std::nullopt);
    EXPECT_EQ(ArtworkStore::readFile(QString::fromStdString(directory.path() / "missing")),
              std::nullopt);
    EXPECT_EQ(store.lookup("ftp://example.invalid/cover.png"), std::nullopt);
}

// ---- artwork over HTTP ----

using ResponseState = HttpResponseParser::State;

struct ResponseCase {
    const char* sentence;
    std::string response;
    bool closes; // the server closes the connection after sending it
    ResponseState expected;
    // Compared after feeding, and after close() when `closes` is set.
    std::string body = {};
    // Checked only when the parser has not failed.
    int status = 200;
};

class HttpResponseParserTest : public testing::TestWithParam<ResponseCase> {
protected:
    // A tiny cap, so 17 bytes are already too many in the over-cap cases.
    static constexpr std::size_t cap = 16;
};

// Whole or a byte at a time, a response reads the same.
TEST_P(HttpResponseParserTest, Reads) {
    const ResponseCase& c = GetParam();
    HttpResponseParser whole(cap);
    whole.feed(c.response);
    HttpResponseParser bytes(cap);
    // Fed a byte at a time, the body may never pass the cap after any byte.
    for (const char byte : c.response) {
        bytes.feed(std::string_view(&byte, 1));
        EXPECT_LE(bytes.body().size(), cap);
    }
    for (HttpResponseParser* parser : {&whole, &bytes}) {
        if (c.closes) {
            parser->close();
        }
        EXPECT_EQ(parser->state(), c.expected) << parser->error();
        EXPECT_EQ(parser->body(), c.body);
        if (c.expected != ResponseState::failed) {
            EXPECT_EQ(parser->status(), c.status);
        }
    }
}

// A hundred 4-byte chunks, 400 bytes in all, with no closing zero-size chunk, so the total passes
// the 16-byte cap long before the end.
std::string endlessChunks() {
    std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int index = 0; index < 100; ++index) {
        response += "4\r\nxxxx\r\n";
    }
    return response;
}

// Traced: header names and the chunked value match regardless of case. A bare '\n' line end is
// accepted. A 302 head is enough to read the status while the body stays open. A declared length
// over the cap fails before any body arrives, and a head that never ends fails once it reaches 70
// KiB.
INSTANTIATE_TEST_SUITE_P(
    Responses, HttpResponseParserTest,
    testing::Values(
        ResponseCase{"a body of declared length",
                     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false,
                     ResponseState::complete, "hello"},
        ResponseCase{"bytes after the end are ignored",
                     "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", false,
                     ResponseState::complete, "he"},
        ResponseCase{"a chunked body with extensions and a trailer",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=y\r\nhel\r\n"
                     "2\r\nlo\r\n0\r\nX-Trailer: 1\r\n\r\n",
                     false, ResponseState::complete, "hello"},
        ResponseCase{"a body running to the close", "HTTP/1.0 200 OK\n\nhello", true,
                     ResponseState::complete, "hello"},
        ResponseCase{"an interim answer is skipped",
                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
                     false, ResponseState::complete, "x"},
        ResponseCase{"a redirect is known by its head",
                     "HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\n", false, ResponseState::body, "",
                     302},
        ResponseCase{"a declared length over the cap fails before the body",
                     "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n", false, ResponseState::failed},
        ResponseCase{"chunks adding up past the cap fail", endlessChunks(), false,
                     ResponseState::failed},
        ResponseCase{"a body past the cap without a length fails",
                     "HTTP/1.1 200 OK\r\n\r\n" + std::string(17, 'x'), false,
                     ResponseState::failed},
        ResponseCase{"a chunk size too large to count fails",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "fffffffffffffffffffff\r\n",
                     false, ResponseState::failed},
        ResponseCase{"a chunk longer than its size fails",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false,
                     ResponseState::failed},
        ResponseCase{"a close before the declared length fails",
                     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true,
                     ResponseState::failed},
        ResponseCase{"a close inside the head fails", "HTTP/1.1 200 OK\r\nContent-", true,
                     ResponseState::failed},
        ResponseCase{"conflicting lengths fail",
                     "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
                     ResponseState::failed},
        ResponseCase{"a compressed body fails", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n",
                     false, ResponseState::failed},
        ResponseCase{"something else than HTTP fails", "SSH-2.0-OpenSSH\r\n\r\n", false,
                     ResponseState::failed},
        ResponseCase{"a head that never ends fails",
                     "HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'a'), false,
                     ResponseState::failed}),
    test::SentenceName());

TEST(ArtworkStoreTest, ANewerImageEndsTheDownloadOfTheOlderOne) {
    test::LoopbackHttpServer server;
    // Requests to /a and /b are held open without an answer, so their downloads stay in progress
    // until ended.
    server.route("/a", test::LoopbackHttpServer::held());
    server.route("/b", test::LoopbackHttpServer::held());
    server.route("/c", test::LoopbackHttpServer::Response{200, "image c", "image/png"});
    const auto url = [&](const char* path) { return server.url().toString() + path; };
    ManualClock clock;
    ArtworkStore store(clock);
    int announced = 0;
    store.onFetched = [&] { ++announced; };

    EXPECT_EQ(store.lookup(url("/a")), std::nullopt);
    ASSERT_TRUE(test::LoopbackHttpServer::waitFor([&] { return server.requests().size() == 1; }));
    // Asking for /b while /a is loading ends the /a download: only one connection may remain open,
    // and fetching() names /b.
    EXPECT_EQ(store.lookup(url("/b")), std::nullopt);
    EXPECT_EQ(store.fetching(), url("/b"));
    ASSERT_TRUE(test::LoopbackHttpServer::waitFor([&] {
        return server.requests("/b").size() == 1 && server.openConnections() == 1;
    })) << server.openConnections()
        << " connections open";

    // /c replaces /b, and its completion is announced once through onFetched. After that, lookup
    // returns the bytes and nothing is loading.
    EXPECT_EQ(store.lookup(url("/c")), std::nullopt);
    ASSERT_TRUE(test::LoopbackHttpServer::waitFor([&] { return announced == 1; }));
    EXPECT_EQ(store.lookup(url("/c")), "image c");
    EXPECT_EQ(store.fetching(), std::nullopt);
    EXPECT_TRUE(test::LoopbackHttpServer::waitFor([&] { return server.openConnections() == 0; }));
    // Ended, not failed: asked for again, the older image is downloaded again.
    EXPECT_EQ(store.lookup(url("/a")), std::nullopt);
    EXPECT_TRUE(
        test::LoopbackHttpServer::waitFor([&] { return server.requests("/a").size() == 2; }));
}

TEST(ArtworkStoreTest, FollowsRedirectsAFewTimesAndDropsAnEndlessImageAtTheCap) {
    test::EndlessHttpServer server({
        {"/moved", "HTTP/1.1 302 Found\r\nLocation: /cover\r\nContent-Length: 0\r\n\r\n"},
        {"/cover", "cover bytes"},
        {"/circle", "HTTP/1.1 301 Moved\r\nLocation: /circle\r\n\r\n"},
        {"/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnone"},
    });
    ManualClock clock;
    ArtworkStore store(clock);
    int announced = 0;
    store.onFetched = [&] { ++announced; };
    struct Case {
        const char* path;
        std::optional<std::string> bytes;
    };
    // Traced: /moved redirects to /cover and yields its bytes. /circle redirects to itself until
    // the redirect limit is reached. /missing answers 404. /endless is dropped at the size cap.
    // Every case announces its end once, even without an image, and leaves nothing loading.
    for (const Case& c : {Case{"/moved", "cover bytes"}, Case{"/circle", std::nullopt},
                          Case{"/missing", std::nullopt}, Case{"/endless", std::nullopt}}) {
        const QString url = QString::fromStdString(server.url(c.path));
        const int before = announced;
        EXPECT_EQ(store.lookup(url), std::nullopt) << c.path << ": not yet";
        ASSERT_TRUE(test::LoopbackHttpServer::waitFor([&] { return announced > before; }))
            << c.path;
        EXPECT_EQ(store.lookup(url), c.bytes) << c.path;
        EXPECT_EQ(store.fetching(), std::nullopt) << c.path << ": given up, not asked again";
    }
    const std::vector<std::string> requests = server.requests();
    // /circle is requested once, then once more for each redirect followed, up to
    // maximumRedirects.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/circle"),
              1 + ArtworkDownload::maximumRedirects);
    EXPECT_TRUE(test::LoopbackHttpServer::waitFor([&] { return server.openConnections() == 0; }))
        << "the endless image was dropped";
}

} // namespace
} // namespace orlet
