// The focus timer on a manual clock: its transitions, the end notice and the count-down text.
#include "Today/FocusTimer.h"

#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "Today/ThemeSound.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace orlet {

// Readable states in failure messages.
void PrintTo(const FocusTimer::State& state, std::ostream* out) {
    // Found by gtest through argument-dependent lookup, so it sits in the namespace of the state's
    // alternatives. Running and Paused print their fields, and any other alternative prints as
    // idle.
    if (const auto* running = std::get_if<FocusTimer::Running>(&state)) {
        *out << "running(total " << running->total << ")";
    } else if (const auto* paused = std::get_if<FocusTimer::Paused>(&state)) {
        *out << "paused(" << paused->remaining << ", " << paused->total << ")";
    } else {
        *out << "idle";
    }
}

namespace {

using namespace std::chrono_literals;
using Paused = FocusTimer::Paused;
using Running = FocusTimer::Running;
using Idle = FocusTimer::Idle;

// Walks presets() and returns the one whose label matches exactly. A label that no preset has
// throws invalid_argument carrying that label, so a mistyped name fails the test loudly.
const FocusTimer::Preset& preset(const char* label) {
    for (const FocusTimer::Preset& preset : FocusTimer::presets()) {
        if (preset.label == QLatin1String(label)) {
            return preset;
        }
    }
    throw std::invalid_argument(label);
}

// Never runs what it is given: time passes, the completion does not come, as when a pause
// reaches the main thread just before the end does.
class StalledClock : public Clock {
public:
    // now() and date() pass through to the manual clock, so time moves as the test advances it.
    // schedule() only wraps the action in a new job state and never hands it to any clock, so the
    // timer's end callback never runs. The referenced clock is not owned and must outlive this
    // one.
    explicit StalledClock(ManualClock& time) : time_(time) {}
    TimePoint now() const override { return time_.now(); }
    Date date() const override { return time_.date(); }
    DelayedJob schedule(Duration, std::function<void()> action) override {
        return DelayedJob(std::make_shared<DelayedJob::State>(std::move(action)));
    }

private:
    ManualClock& time_;
};

// Each test sees the timer through three recorders: sounds_ counts the sound callback, changes_
// counts onChange calls, and notices_ keeps each transient activity shown, in order.
class Timer : public testing::Test {
protected:
    // Runs on clock when one is given and on the fixture's own clock_ otherwise. clock_ is
    // declared before timer_, so it is already built when timer_ is initialised from it.
    explicit Timer(Clock* clock = nullptr)
        : timer_({clock ? *clock : clock_, [this] { ++sounds_; }}) {
        timer_.onChange = [this] { ++changes_; };
        timer_.showTransient = [this](const TransientActivity& activity) {
            notices_.push_back(activity);
        };
    }

    // The absolute time duration from the manual clock's current time, the form a Running state
    // keeps its end in; right after starting Focus, in(25min) is that session's end.
    Clock::TimePoint in(Clock::Duration duration) const { return clock_.now() + duration; }

    ManualClock clock_;
    FocusTimer timer_;
    int changes_ = 0;
    int sounds_ = 0;
    std::vector<TransientActivity> notices_;
};

TEST_F(Timer, RunsOutWithTheSoundAndTheNoticeNamedAfterItsLabel) {
    // Focus is 25 minutes, so its total is 25 × 60 = 1500 seconds.
    timer_.start(preset("Focus"));
    EXPECT_EQ(timer_.state(), FocusTimer::State(Running{in(25min), 1500}));
    EXPECT_EQ(timer_.label(), QStringLiteral("Focus"));
    // With 1 ns left the remainder is a fraction of a second, which format rounds up to a whole
    // one, so it reads 0:01 and no notice has come yet.
    clock_.advance(25min - 1ns);
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(FocusTimer::format(timer_.remaining()), QStringLiteral("0:01"));
    // The last nanosecond reaches the end: the state falls back to Idle, one sound plays and one
    // warning alert names the label.
    clock_.advance(1ns);
    EXPECT_EQ(timer_.state(), FocusTimer::State(Idle{}));
    EXPECT_EQ(sounds_, 1);
    EXPECT_EQ(notices_, std::vector<TransientActivity>{TransientActivity::alert(
                            QStringLiteral("timer"), QStringLiteral("Focus done"),
                            TransientActivity::Severity::warning)});
    // Two changes: one for the start, one for running out.
    EXPECT_EQ(changes_, 2);
}

TEST_F(Timer, PauseFreezesTheRemainderAndResumeCountsOnFromIt) {
    timer_.start(preset("Break"));
    clock_.advance(2min);
    // Break is 5 minutes, so pausing after 2 leaves 300 − 120 = 180 seconds, and the total stays
    // 300.
    timer_.pause();
    EXPECT_EQ(timer_.state(), FocusTimer::State(Paused{180, 300}));
    clock_.advance(1h);
    EXPECT_TRUE(notices_.empty()) << "a paused timer never ends";
    EXPECT_EQ(timer_.remaining(), 180);
    timer_.resume();
    // Resuming sets a new end at now plus the frozen 180 seconds.
    EXPECT_EQ(timer_.state(), FocusTimer::State(Running{in(3min), 300}));
    clock_.advance(3min);
    EXPECT_EQ(notices_.size(), 1u);
    // Four changes: start, pause, resume and the end.
    EXPECT_EQ(changes_, 4);
}

TEST_F(Timer, StoppingShowsNothingAndCancelsTheEnd) {
    timer_.start(preset("Timer"));
    timer_.stop();
    clock_.advance(1h);
    EXPECT_EQ(timer_.state(), FocusTimer::State(Idle{}));
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(sounds_, 0);
    // No pending job shows that stop() took the scheduled end off the clock.
    EXPECT_EQ(clock_.pendingCount(), 0u);
}

TEST_F(Timer, AnAddedMinuteMovesTheEndAndTheTotal) {
    timer_.start(preset("Focus"));
    clock_.advance(15min);
    timer_.pause();
    timer_.addMinute();
    // 15 of Focus's 25 minutes used leaves 600 seconds; the added minute gives 660 left and a
    // total of 1500 + 60 = 1560.
    EXPECT_EQ(timer_.state(), FocusTimer::State(Paused{660, 1560}));
    timer_.resume();
    timer_.addMinute();
    // A minute added while running moves the end from 11 to 12 minutes ahead and the total to
    // 1620.
    EXPECT_EQ(timer_.state(), FocusTimer::State(Running{in(12min), 1620}));
    // One second short of 12 minutes is past the 11-minute mark where the end stood before.
    clock_.advance(12min - 1s);
    EXPECT_TRUE(notices_.empty()) << "the old end no longer fires";
    clock_.advance(1s);
    EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(Timer, StartingAgainRestartsWithTheNewPreset) {
    timer_.start(preset("Deep work"));
    clock_.advance(10min);
    timer_.start(preset("Break"));
    EXPECT_EQ(timer_.state(), FocusTimer::State(Running{in(5min), 300}));
    EXPECT_EQ(timer_.label(), QStringLiteral("Break"));
    clock_.advance(5min);
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].asAlert()->text, QStringLiteral("Break done"));
    // Nothing is left on the clock, so the Deep work end, still 35 minutes away, was dropped when
    // Break started.
    EXPECT_EQ(clock_.pendingCount(), 0u);
}

TEST_F(Timer, TheURLCommandRunsWholeMinutesLabelledTimer) {
    timer_.start(preset("Focus"));
    // Replaces the running Focus session with a 7-minute one labelled Timer: 7 × 60 = 420 seconds.
    timer_.startMinutes(7);
    EXPECT_EQ(timer_.label(), QStringLiteral("Timer"));
    EXPECT_EQ(timer_.state(), FocusTimer::State(Running{in(7min), 420}));
}

// One call that must do nothing: sentence names the case, prepare brings the timer to the state
// under test, and operation is the call checked.
struct IgnoredCase {
    const char* sentence;
    std::function<void(FocusTimer&)> prepare;
    std::function<void(FocusTimer&)> operation;
};

class DoesNotApply : public Timer, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(DoesNotApply, ChangesNothingAndCallsNobody) {
    // State and change count are taken after prepare, so only the operation's own effect is
    // measured.
    GetParam().prepare(timer_);
    const FocusTimer::State before = timer_.state();
    const int changes = changes_;
    GetParam().operation(timer_);
    EXPECT_EQ(timer_.state(), before);
    EXPECT_EQ(changes_, changes);
}

INSTANTIATE_TEST_SUITE_P(
    Timer, DoesNotApply,
    testing::ValuesIn(std::vector<IgnoredCase>{
        {"pause while idle", [](FocusTimer&) {}, [](FocusTimer& t) { t.pause(); }},
        {"resume while idle", [](FocusTimer&) {}, [](FocusTimer& t) { t.resume(); }},
        {"add a minute while idle", [](FocusTimer&) {}, [](FocusTimer& t) { t.addMinute(); }},
        {"resume while running", [](FocusTimer& t) { t.start(FocusTimer::presets()[0]); },
         [](FocusTimer& t) { t.resume(); }},
        {"pause while paused",
         [](FocusTimer& t) {
             // Which preset these cases start does not matter, so they take the first.
             t.start(FocusTimer::presets()[0]);
             t.pause();
         },
         [](FocusTimer& t) { t.pause(); }},
    }),
    test::SentenceName());

// A timer whose end never arrives, for reaching a moment past the end while the timer still counts
// as running.
class LateTimer : public Timer {
protected:
    LateTimer() : Timer(&stalled_) {}
    StalledClock stalled_{clock_};
};

TEST_F(LateTimer, PausingAfterTheEndKeepsNothingNegative) {
    timer_.start(preset("Break"));
    // Three seconds past Break's 300 the remainder would be −3; pausing holds it at zero, and the
    // text reads 0:00.
    clock_.advance(5min + 3s);
    timer_.pause();
    EXPECT_EQ(timer_.state(), FocusTimer::State(Paused{0, 300}));
    EXPECT_EQ(FocusTimer::format(timer_.remaining()), QStringLiteral("0:00"));
}

struct FormatCase {
    const char* sentence;
    double seconds;
    const char* text;
};

class Format : public testing::TestWithParam<FormatCase> {};

// 59.2 s rounds up to 60 and shows 1:00; 3599 stays in minutes as 59:59; from 3600 the text gains
// an hours field; 3 × 3600 + 62 = 10862 s reads 3:01:02.
TEST_P(Format, CountsDownInMinutesThenHours) {
    EXPECT_EQ(FocusTimer::format(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(FocusTimer, Format,
                         testing::ValuesIn(std::vector<FormatCase>{
                             {"a part second rounds up", 59.2, "1:00"},
                             {"the last second of an hour", 3599, "59:59"},
                             {"an hour", 3600, "1:00:00"},
                             {"nothing left", 0, "0:00"},
                             {"hours minutes and seconds", 3 * 3600 + 62, "3:01:02"},
                         }),
                         test::SentenceName());

// What the views bind to: one session, step by step.
TEST_F(Timer, PropertiesNotifyExactlyWhenTheirValueChanges) {
    // Records which of the timer's properties notified since the previous step(), and any faults
    // it found.
    test::PropertyWatch watch(timer_);
    // Preset index 2 is Focus, and index 4 is past the four presets, so it changes nothing. Two
    // minutes into Focus leaves 23:00, the added minute makes 24:00, and 24 more minutes run it
    // out. fixedText is empty while running.
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> changed;
        const char* state;
        const char* fixedText;
    } steps[] = {
        {"a focus session starts",
         [&] { timer_.startPreset(2); },
         {"duration", "end", "fixedText", "label", "state"},
         "Running",
         ""},
        {"the same session again at once", [&] { timer_.startPreset(2); }, {}, "Running", ""},
        {"no preset at that place", [&] { timer_.startPreset(4); }, {}, "Running", ""},
        {"time passes", [&] { clock_.advance(2min); }, {}, "Running", ""},
        {"a pause",
         [&] { timer_.pause(); },
         {"end", "fixedText", "pausedRemaining", "state"},
         "Paused",
         "23:00"},
        {"a second pause", [&] { timer_.pause(); }, {}, "Paused", "23:00"},
        {"a minute added while paused",
         [&] { timer_.addMinute(); },
         {"duration", "fixedText", "pausedRemaining"},
         "Paused",
         "24:00"},
        {"resumed",
         [&] { timer_.resume(); },
         {"end", "fixedText", "pausedRemaining", "state"},
         "Running",
         ""},
        {"it runs out",
         [&] { clock_.advance(24min); },
         {"duration", "end", "fixedText", "state"},
         "Idle",
         "0:00"},
        {"a stop while idle", [&] { timer_.stop(); }, {}, "Idle", "0:00"},
    };
    for (const auto& step : steps) {
        // Tags any failure below with the step's sentence.
        SCOPED_TRACE(step.sentence);
        step.action();
        const test::PropertyWatch::Step seen = watch.step();
        // An empty list means the step notified nothing, so repeated or out-of-range calls must
        // stay silent.
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        EXPECT_EQ(test::qmlKey(timer_.stateKind()), step.state);
        EXPECT_EQ(timer_.fixedText(), QString::fromLatin1(step.fixedText));
    }
    // QML accepts only enum keys that begin with a capital letter, so no StateKind key may start
    // in lower case.
    EXPECT_TRUE(test::lowerCaseKeys<FocusTimer::StateKind>().empty());
}

TEST_F(Timer, TheEndIsOnTheInjectedClock) {
    // Idle, the end reads 0; after starting Break it is in(5min) in milliseconds since the manual
    // clock's epoch, so views get the injected clock's end.
    EXPECT_EQ(timer_.endMilliseconds(), 0);
    timer_.startPreset(0);
    const auto end =
        std::chrono::duration_cast<std::chrono::milliseconds>(in(5min).time_since_epoch());
    EXPECT_EQ(timer_.property("end").toLongLong(), end.count());
    EXPECT_EQ(timer_.property("duration").toDouble(), 300);
}

// command takes the data directories in order and a lookup from player name to path. It yields the
// player and the first theme file found, and nothing when either is missing.
TEST(ThemeSound, PlaysTheThemesCompleteSoundWhenThePlayerAndTheThemeExist) {
    test::TemporaryDirectory share;
    const QString root = QString::fromStdString(share.path().string());
    // Resolves only paplay; any other name finds no player.
    const auto paplay = [](const QString& name) {
        return name == QLatin1String("paplay") ? QStringLiteral("/usr/bin/paplay") : QString();
    };
    const auto none = [](const QString&) { return QString(); };
    EXPECT_EQ(ThemeSound::command({root}, paplay), std::nullopt) << "no sound theme";
    QDir().mkpath(root + "/sounds/freedesktop/stereo");
    // An empty file at the theme path is enough for command to choose it.
    QFile(root + "/sounds/freedesktop/stereo/complete.oga").open(QIODevice::WriteOnly);
    // The nonexistent first directory is passed over for the one holding the file.
    EXPECT_EQ(ThemeSound::command({QStringLiteral("/nonexistent"), root}, paplay),
              (QStringList{"/usr/bin/paplay", root + "/sounds/freedesktop/stereo/complete.oga"}));
    EXPECT_EQ(ThemeSound::command({root}, none), std::nullopt) << "no player";
}

} // namespace
} // namespace orlet
