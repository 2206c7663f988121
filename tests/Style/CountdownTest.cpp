/*
 * Tests Countdown, which formats the time left until an end point and re-formats on ticks
 * scheduled on a Clock. The first tick lands 10 ms after the time left crosses a whole second, as
 * the firstTick cases show. Ticks are scheduled only between acquire and release. run with an
 * unchanged end keeps the existing ticker, and show with fixed text cancels ticking. A clock that
 * runs a job late shows a tick skipping the seconds it missed. A last test checks that
 * TabularDigits gives equal widths to texts with the same number of digits.
 */
#include "Style/views/Countdown.h"

#include "Platform/ManualClock.h"
#include "Style/views/Fonts.h"
#include "Style/views/TabularDigits.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

TEST(CountdownTest, FirstTickLandsJustAfterTheTimeLeftCrossesAWholeSecond) {
    const struct {
        const char* sentence;
        Clock::Duration left;
        Clock::Duration firstTick;
    } cases[] = {
        {"a fraction left over waits for it", 4300ms, 310ms},
        {"on a whole second waits only the lateness", 5s, 10ms},
        {"just past a whole second waits almost a second", 999ms, 1009ms},
        {"nothing left waits the lateness", 0s, 10ms},
        {"a passed end ticks at once", -2300ms, 0s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Countdown::firstTick(c.left), c.firstTick) << c.sentence;
    }
}

// A countdown on the manual clock, formatted as whole seconds, with every format recorded.
class CountdownClockTest : public ::testing::Test {
protected:
    // Acquired at construction so every test starts watched, with ticks scheduled.
    CountdownClockTest() { countdown.acquire(); }

    ManualClock clock;
    std::vector<double> formatted;
    // The formatter records each seconds value it is given and rounds up, so 4.3 s shows as "5".
    Countdown countdown{clock, [this](double seconds) {
                            formatted.push_back(seconds);
                            return QString::number(std::ceil(seconds));
                        }};
};

TEST_F(CountdownClockTest, TicksEverySecondJustAfterTheShownSecondsTurn) {
    countdown.run(clock.now() + 4300ms);
    EXPECT_EQ(countdown.text(), "5");
    clock.advance(309ms);
    EXPECT_EQ(countdown.text(), "5");
    // At 310 ms, 3.99 s are left, which rounds up to "4"; the next change comes exactly one second
    // later.
    clock.advance(1ms);
    EXPECT_EQ(countdown.text(), "4");
    clock.advance(999ms);
    EXPECT_EQ(countdown.text(), "4");
    clock.advance(1ms);
    EXPECT_EQ(countdown.text(), "3");
    // Past the end it stays at zero and keeps ticking, never given less than zero.
    clock.advance(6s);
    EXPECT_EQ(countdown.text(), "0");
    EXPECT_TRUE(countdown.isTicking());
    EXPECT_GE(*std::min_element(formatted.begin(), formatted.end()), 0.0);
}

TEST_F(CountdownClockTest, TheSameEndAgainKeepsTheTicker) {
    const Clock::TimePoint end = clock.now() + 10500ms;
    countdown.run(end);
    clock.advance(200ms);
    const std::size_t formats = formatted.size();
    // Repeating the same end neither formats again nor moves the ticker: 10.5 s gives a first tick
    // at 500 + 10 = 510 ms, so 200 + 309 ms is still before it, and the tick at 510 ms leaves 9.99
    // s, shown as "10".
    countdown.run(end);
    EXPECT_EQ(formatted.size(), formats) << "nothing recomputed";
    // The first tick still comes 0.51 s after the start.
    clock.advance(309ms);
    EXPECT_EQ(formatted.size(), formats);
    clock.advance(1ms);
    EXPECT_EQ(formatted.size(), formats + 1);
    EXPECT_EQ(countdown.text(), "10");
}

TEST_F(CountdownClockTest, AFixedTextStopsTheTickingAtOnce) {
    countdown.run(clock.now() + 90s);
    clock.advance(2s);
    countdown.show(QStringLiteral("4:32"));
    EXPECT_FALSE(countdown.isTicking());
    // show cancels the pending tick on the clock, and end() reads false afterwards.
    EXPECT_EQ(clock.pendingCount(), 0u);
    const std::size_t formats = formatted.size();
    clock.advance(5s);
    EXPECT_EQ(countdown.text(), "4:32");
    EXPECT_EQ(formatted.size(), formats);
    EXPECT_FALSE(countdown.end());
}

TEST_F(CountdownClockTest, TicksOnlyWhileWatched) {
    countdown.release();
    // While released, run formats once and schedules nothing, so the text stays "60" as time
    // passes.
    countdown.run(clock.now() + 60s);
    EXPECT_EQ(countdown.text(), "60") << "the text is right from the start";
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(20500ms);
    EXPECT_EQ(countdown.text(), "60");

    // A viewer sees the time left at once, and ticks from then on.
    countdown.acquire();
    // Acquiring recomputes at once: 39.5 s left shows "40", and the first tick 510 ms later leaves
    // 38.99 s, shown as "39".
    EXPECT_EQ(countdown.text(), "40");
    clock.advance(510ms);
    EXPECT_EQ(countdown.text(), "39");

    countdown.release();
    EXPECT_EQ(clock.pendingCount(), 0u);
    countdown.release(); // one release too many changes nothing
    countdown.acquire();
    EXPECT_TRUE(countdown.isTicking());
}

// The manual clock, but the next job scheduled runs late, as after the machine slept.
class SleepingClock : public Clock {
public:
    TimePoint now() const override { return base.now(); }
    Date date() const override { return base.date(); }
    DelayedJob schedule(Duration delay, std::function<void()> action) override {
        // The extra delay is added to one scheduled job only; std::exchange zeroes it for the jobs
        // after.
        return base.schedule(delay + std::exchange(late, Duration::zero()), std::move(action));
    }

    ManualClock base;
    Duration late{};
};

TEST(CountdownSleepTest, ALateTickSkipsTheSecondsItMissed) {
    SleepingClock clock;
    int formats = 0;
    Countdown countdown(clock, [&formats](double seconds) {
        ++formats;
        return QString::number(std::ceil(seconds));
    });
    countdown.run(clock.now() + 100s);
    // The lateness is set before acquire, so it lands on the first tick, due at 10 ms.
    clock.late = 3500ms;
    countdown.acquire();
    EXPECT_EQ(countdown.text(), "100");
    formats = 0;
    // The tick due at 0.01 s runs at 3.51 s, once, and the next comes at 4.01 s.
    clock.base.advance(3510ms);
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(countdown.text(), "97");
    clock.base.advance(499ms);
    EXPECT_EQ(formats, 1);
    clock.base.advance(1ms);
    EXPECT_EQ(formats, 2);
    EXPECT_EQ(countdown.text(), "96");
}

TEST(TabularDigitsTest, EveryNumberOfAsManyDigitsIsAsWide) {
    const QFontMetricsF metrics(Fonts::system(12, QFont::DemiBold));
    // "0:00" is the reference width; every other four-character time must match it exactly, a
    // longer one must be wider, and an empty string measures 0.
    const qreal zeros = TabularDigits::width(QStringLiteral("0:00"), metrics);
    for (const char* text : {"1:11", "4:32", "9:59", "7:07"}) {
        EXPECT_DOUBLE_EQ(TabularDigits::width(QString::fromLatin1(text), metrics), zeros) << text;
    }
    EXPECT_GT(TabularDigits::width(QStringLiteral("10:00"), metrics), zeros);
    EXPECT_EQ(TabularDigits::width(QString(), metrics), 0);
}

} // namespace
} // namespace orlet
