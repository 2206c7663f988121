// The real clock's timers: what the manual clock stands in for everywhere else.
#include "Platform/SystemClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` or five seconds passed.
bool runUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5s);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

TEST(SystemClock, ADelayLongerThanOneTimerSpanRunsOnceAndNeverEarly) {
    // Spans of 7 ms stand in for the 24.8 days one Qt timer can hold.
    SystemClock clock(7ms);
    const Clock::TimePoint start = clock.now();
    std::vector<Clock::TimePoint> runs;
    DelayedJob job = clock.schedule(40ms, [&] { runs.push_back(clock.now()); });
    ASSERT_TRUE(runUntil([&] { return !runs.empty(); }));
    EXPECT_GE(runs.front() - start, 40ms);
    // A stray extra span would run it again.
    DelayedJob later = clock.schedule(30ms, [] {});
    EXPECT_TRUE(runUntil([&] { return !later.isPending(); }));
    EXPECT_EQ(runs.size(), 1u);
}

TEST(SystemClock, CancellingBetweenSpansRunsNothing) {
    SystemClock clock(5ms);
    bool ran = false;
    DelayedJob job = clock.schedule(30ms, [&] { ran = true; });
    DelayedJob witness = clock.schedule(12ms, [] {});
    ASSERT_TRUE(runUntil([&] { return !witness.isPending(); }));
    job.cancel();
    DelayedJob after = clock.schedule(40ms, [] {});
    ASSERT_TRUE(runUntil([&] { return !after.isPending(); }));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace orlet
