/*
 * Tests the keep-awake controller against a manual clock and fake power and process services, with
 * the time zone and locale fixed so that labels and log lines are the same on every machine. The
 * fixture records each on/off notification and each app log line. Each test then drives the
 * controller through start, stop, clock advances, power answers and process exits. A parameterised
 * suite checks each mode's label, and a stepped table checks which bound properties notify on each
 * action.
 */
#include "Awake/KeepAwake.h"

#include "AwakeFakes.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TestNames.h"

#include <QLocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Mode = KeepAwake::Mode;

// Labels and times in a fixed place: New York is not where the test machine is.
class FixedLocale {
public:
    // setenv alone does not change what the C time functions use; tzset makes them read TZ again.
    // The English (United States) locale gives the 12-hour "8:00 PM" form the labels below expect.
    FixedLocale() {
        setenv("TZ", "America/New_York", 1);
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// locale is declared first, so TZ and the locale are set before the clock and the controller are
// built.
class KeepAwakeTest : public testing::Test {
protected:
    // The constructor body runs after all members exist, so awake is already built here; every
    // notification adds its on/off value to changes, in order.
    KeepAwakeTest() {
        awake.onChange = [this](bool on) { changes.push_back(on); };
    }

    // Keeps only the messages of the app's own logging category, so lines logged by Qt or by the
    // fakes do not reach the comparisons.
    std::vector<QString> logLines() const {
        std::vector<QString> lines;
        for (const auto& line : log.lines()) {
            if (line.category == "com.brambleowl.orlet.app") {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    FixedLocale locale;
    ManualClock clock;
    std::shared_ptr<test::FakePowerManagement> power =
        std::make_shared<test::FakePowerManagement>();
    std::shared_ptr<test::FakeProcessWatcher> processes =
        std::make_shared<test::FakeProcessWatcher>();
    // The controller holds references to this fixture's clock and fakes, so it must not outlive
    // them.
    KeepAwake awake{{clock, power, processes, nullptr}};
    std::vector<bool> changes;
    test::LogCapture log;
};

// sentence names the test case through test::SentenceName. mode builds the mode from the clock's
// current date.
struct LabelCase {
    const char* sentence;
    std::function<Mode(Clock::Date now)> mode;
    QString label;
};

class KeepAwakeLabelTest : public testing::TestWithParam<LabelCase> {};

// Each case builds its own locale and clock, because this suite does not use the KeepAwakeTest
// fixture.
TEST_P(KeepAwakeLabelTest, NamesTheMode) {
    FixedLocale locale;
    ManualClock clock; // 2026-01-01 00:00 UTC, 19:00 the evening before in New York
    EXPECT_EQ(GetParam().mode(clock.date()).label(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KeepAwakeLabelTest,
    testing::Values(
        LabelCase{"an hour ahead in the user's zone",
                  [](auto now) { return Mode::until(now + 1h); }, "Until 8:00 PM"},
        LabelCase{"a morning time has no leading zero",
                  [](auto now) { return Mode::until(now + 14h + 5min); }, "Until 9:05 AM"},
        LabelCase{"an application", [](auto) { return Mode::whileRunning(42, "Xcode"); },
                  "While Xcode runs"},
        LabelCase{"off only by hand", [](auto) { return Mode::indefinite(); }, "Until turned off"}),
    test::SentenceName());

// The power fake gets two requests per start; answerAll grants both, so held is 2 until the end.
TEST_F(KeepAwakeTest, UntilHoldsForTheHourThenEndsByItselfOnce) {
    awake.start(Mode::until(clock.date() + 3600s));
    power->answerAll();
    EXPECT_EQ(power->held, 2);

    // One second short of the hour the mode still holds; the last second fires the end timer.
    clock.advance(3599s);
    EXPECT_TRUE(awake.isActive());
    clock.advance(1s);
    EXPECT_FALSE(awake.isActive());
    EXPECT_EQ(changes, (std::vector{true, false}));
    EXPECT_EQ(power->held, 0);
    EXPECT_EQ(clock.pendingCount(), 0u) << "no loop and no end timer left";
    EXPECT_EQ(logLines(), (std::vector<QString>{"Keep awake on: Until 8:00 PM, 2 assertions",
                                                "Keep awake off"}));
}

// A past time still runs the whole start and reports on. The end comes only from a zero-length
// advance, which runs the due end timer.
TEST_F(KeepAwakeTest, UntilATimeAlreadyPastEndsRightAfterStart) {
    awake.start(Mode::until(clock.date() - 10s));
    EXPECT_TRUE(awake.isActive()) << "the start itself completes";
    clock.advance(0s);
    EXPECT_FALSE(awake.isActive());
    EXPECT_EQ(changes, (std::vector{true, false}));
}

TEST_F(KeepAwakeTest, WhileRunningEndsWithThatProcessOnly) {
    awake.start(Mode::whileRunning(4242, "Firefox"));
    ASSERT_EQ(processes->watches.size(), 1u);

    // The exit of a process other than 4242 is ignored.
    processes->exit(1111);
    EXPECT_TRUE(awake.isActive());
    processes->exit(4242);
    EXPECT_FALSE(awake.isActive());
    EXPECT_TRUE(processes->watches.empty()) << "the watch is given up";
    EXPECT_EQ(changes, (std::vector{true, false}));
}

// With watching refused there is no end event, so a whole day passes and only stop ends the mode.
TEST_F(KeepAwakeTest, WhileRunningStaysOnWhenProcessesCannotBeWatched) {
    processes->watchable = false;
    awake.start(Mode::whileRunning(4242, "Firefox"));
    clock.advance(24h);
    EXPECT_TRUE(awake.isActive());
    awake.stop();
    EXPECT_FALSE(awake.isActive());
}

// The first loop started at 0 s would have declared again at 30 s, which lies inside the advance
// from 10 s to 40 s. A count of 3 rather than 4 therefore shows that only the second start's loop
// remains. Its end is 10 s + 60 s, shown as "7:01 PM".
TEST_F(KeepAwakeTest, ASecondStartReplacesEverythingWithoutPassingThroughOff) {
    awake.start(Mode::whileRunning(4242, "Firefox"));
    power->answerAll();
    clock.advance(10s);
    awake.start(Mode::until(clock.date() + 60s));
    power->answerAll();

    EXPECT_EQ(power->held, 2) << "one set of assertions";
    EXPECT_TRUE(processes->watches.empty()) << "the old mode's watch is gone";
    EXPECT_EQ(power->declarations, 2) << "each start declares activity at once";
    clock.advance(30s);
    EXPECT_EQ(power->declarations, 3) << "one loop: one declaration per 30 seconds";
    EXPECT_EQ(changes, (std::vector{true, true}));
    EXPECT_EQ(logLines(), (std::vector<QString>{"Keep awake on: While Firefox runs, 2 assertions",
                                                "Keep awake on: Until 7:01 PM, 2 assertions"}));

    processes->exit(4242);
    EXPECT_TRUE(awake.isActive()) << "the replaced mode's process no longer counts";
}

// answerAll(true, false) grants one request and refuses the other, so the line reports 1
// assertion, and only once both answers are in.
TEST_F(KeepAwakeTest, TheLogCountsGrantsOnceAllAnswered) {
    awake.start(Mode::indefinite());
    EXPECT_TRUE(logLines().empty()) << "nothing is known before the answers";
    power->answerAll(true, false);
    EXPECT_EQ(logLines(), (std::vector<QString>{"Keep awake on: Until turned off, 1 assertions"}));
}

// All pending answers, the first start's included, arrive after the second start; only the second
// start is logged and held stays at 2.
TEST_F(KeepAwakeTest, AnswersForAReplacedStartAreNotReported) {
    awake.start(Mode::indefinite());
    awake.start(Mode::whileRunning(7, "Editor"));
    power->answerAll();
    EXPECT_EQ(logLines(), (std::vector<QString>{"Keep awake on: While Editor runs, 2 assertions"}));
    EXPECT_EQ(power->held, 2);
}

// Declarations come at 0, 30, 60 and 90 seconds, which gives 4 after 90 s. After stop, five more
// minutes add none.
TEST_F(KeepAwakeTest, DeclaresActivityAtStartAndEveryThirtySecondsUntilStopped) {
    awake.start(Mode::indefinite());
    EXPECT_EQ(power->declarations, 1);
    clock.advance(29s);
    EXPECT_EQ(power->declarations, 1);
    clock.advance(1s);
    EXPECT_EQ(power->declarations, 2);
    clock.advance(60s);
    EXPECT_EQ(power->declarations, 4);

    awake.stop();
    clock.advance(5min);
    EXPECT_EQ(power->declarations, 4);
    EXPECT_EQ(power->held, 0);
}

// Only the first stop after a start notifies and logs; a stop while off is silent.
TEST_F(KeepAwakeTest, StopWhenOffTellsNobodyAndLogsNothing) {
    awake.stop();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(logLines().empty());

    awake.start(Mode::indefinite());
    awake.stop();
    awake.stop();
    EXPECT_EQ(changes, (std::vector{true, false}));
    EXPECT_EQ(logLines(), (std::vector<QString>{"Keep awake off"}))
        << "stopped before any answer: no count to report";
}

// What the views bind to: the mode's properties change with the mode, not with every start,
// while the owner still hears of every start.
TEST_F(KeepAwakeTest, PropertiesNotifyExactlyWhenTheModeChanges) {
    // Each watch.step() gives the properties that notified since the previous step, plus any
    // faults the watch found.
    test::PropertyWatch watch(awake);
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> changed;
        const char* mode;
        const char* label;
    } steps[] = {
        {"on until turned off",
         [&] { awake.startIndefinite(); },
         {"active", "label", "mode"},
         "Indefinite",
         "Until turned off"},
        {"the same again", [&] { awake.startIndefinite(); }, {}, "Indefinite", "Until turned off"},
        {"for an hour",
         [&] { awake.startFor(3600); },
         {"end", "label", "mode"},
         "Until",
         "Until 8:00 PM"},
        {"no time at all changes nothing",
         [&] { awake.startFor(0); },
         {},
         "Until",
         "Until 8:00 PM"},
        {"the hour runs out",
         [&] { clock.advance(1h); },
         {"active", "end", "label", "mode"},
         "Off",
         ""},
        {"while an application runs",
         [&] { awake.start(Mode::whileRunning(42, "Xcode")); },
         {"active", "appName", "label", "mode"},
         "WhileRunning",
         "While Xcode runs"},
        {"turned off", [&] { awake.stop(); }, {"active", "appName", "label", "mode"}, "Off", ""},
        {"turned off again", [&] { awake.stop(); }, {}, "Off", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action();
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        EXPECT_EQ(test::qmlKey(awake.modeKind()), step.mode);
        EXPECT_EQ(awake.label(), QString::fromLatin1(step.label));
    }
    // Each of the three starts notifies the owner, even the repeat that changes no property.
    // startFor(0) notifies nothing. Then come the end of the hour, the app mode and one stop.
    EXPECT_EQ(changes, (std::vector{true, true, true, false, true, false}));
    // QML can only use enum keys that begin with a capital letter, so every ModeKind key must do
    // so.
    EXPECT_TRUE(test::lowerCaseKeys<KeepAwake::ModeKind>().empty());
}

// With no mode, end() is invalid. In Until mode the "end" property is that time, converted to
// whole seconds since the epoch.
TEST_F(KeepAwakeTest, TheEndIsTheWallClockTimeOfTheUntilMode) {
    EXPECT_FALSE(awake.end().isValid());
    awake.start(Mode::until(clock.date() + 90min));
    EXPECT_EQ(awake.property("end").toDateTime(),
              QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(
                                                (clock.date() + 90min).time_since_epoch())
                                                .count()));
}

} // namespace
} // namespace orlet
