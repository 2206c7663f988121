/*
 * Drives Ticker from a ManualClock so each test moves time exactly and records tick times as
 * offsets from start_. A ticker runs only while a Watch handle or an acquire count holds it. The
 * first hold ticks at once, and later ticks land on whole multiples of the interval, or on the
 * anchor's offset when one is set. Dropping the last hold stops it and cancels its scheduled job.
 */
#include "Platform/Ticker.h"

#include "Platform/ManualClock.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// The manual clock starts on a whole second of wall time (2026-01-01 00:00:00).
class TickerTest : public ::testing::Test {
protected:
    TickerTest() {
        // Each tick records its offset from start_, and the tests compare these lists.
        QObject::connect(&ticker_, &Ticker::ticked, [this] { ticks_.push_back(sinceStart()); });
    }

    Clock::Duration sinceStart() const { return clock_.now() - start_; }

    ManualClock clock_;
    // Declared after clock_, so it is initialised from the clock's starting time; members
    // initialise in declaration order.
    Clock::TimePoint start_ = clock_.now();
    // Built from clock_, which is declared earlier, so the clock exists first and is destroyed
    // after the ticker.
    Ticker ticker_{clock_};
    std::vector<Clock::Duration> ticks_;
};

TEST_F(TickerTest, NobodyWatchingMeansNoTimerAtAll) {
    EXPECT_FALSE(ticker_.isRunning());
    EXPECT_EQ(clock_.pendingCount(), 0u);
    clock_.advance(10s);
    EXPECT_TRUE(ticks_.empty());
}

TEST_F(TickerTest, TicksAtOnceThenOnEveryWholeSecond) {
    clock_.advance(300ms);
    const Ticker::Watch watch = ticker_.watch();
    EXPECT_TRUE(ticker_.isRunning());
    clock_.advance(2700ms);
    // Watching at 300 ms ticks at once, then on the whole seconds 1, 2 and 3, giving four ticks in
    // 2.7 s.
    EXPECT_EQ(ticks_, (std::vector<Clock::Duration>{300ms, 1s, 2s, 3s}));
    EXPECT_EQ(ticker_.count(), 4);
    EXPECT_EQ(ticker_.now(), start_ + 3s);
    EXPECT_EQ(ticker_.date(), clock_.date());
}

TEST_F(TickerTest, StopsWhenTheLastWatcherGoes) {
    auto first = std::make_unique<Ticker::Watch>(ticker_.watch());
    {
        const Ticker::Watch second = ticker_.watch();
        EXPECT_EQ(ticker_.watcherCount(), 2);
    }
    clock_.advance(1s);
    // The first watch ticked at 0 and the second added no tick, so the one at 1 s makes two.
    EXPECT_EQ(ticks_.size(), 2u) << "one watcher still holds it";
    first.reset();
    EXPECT_FALSE(ticker_.isRunning());
    EXPECT_EQ(clock_.pendingCount(), 0u) << "the next tick is cancelled, not left to fire";
    clock_.advance(5s);
    EXPECT_EQ(ticks_.size(), 2u);
}

TEST_F(TickerTest, RestartsAlignedToTheSeconds) {
    {
        const Ticker::Watch watch = ticker_.watch();
        clock_.advance(1500ms);
    }
    clock_.advance(2250ms);
    ticks_.clear();
    const Ticker::Watch watch = ticker_.watch();
    clock_.advance(1250ms);
    // Stopped at 1.5 s and restarted at 3.75 s, it ticks at once and then snaps to 4 s and 5 s,
    // not 4.75 s.
    EXPECT_EQ(ticks_, (std::vector<Clock::Duration>{3750ms, 4s, 5s}));
}

TEST_F(TickerTest, CountedWatchersAndHandlesShareTheBeat) {
    ticker_.acquire();
    Ticker::Watch watch = ticker_.watch();
    // This release only undoes acquire; the watch still holds the ticker, so it keeps running.
    ticker_.release();
    EXPECT_TRUE(ticker_.isRunning());
    Ticker::Watch moved = std::move(watch);
    EXPECT_FALSE(watch.isWatching());
    EXPECT_EQ(ticker_.watcherCount(), 1) << "a move hands the hold over";
    moved.release();
    moved.release();
    ticker_.release();
    EXPECT_EQ(ticker_.watcherCount(), 0) << "releases never go below zero";
    EXPECT_EQ(clock_.pendingCount(), 0u);
}

TEST_F(TickerTest, AnAnchorAlignsTheTicksToIt) {
    // A countdown ending at 10.4 s turns its seconds at 0.4, 1.4, …
    ticker_.setAnchor(start_ + 10400ms);
    const Ticker::Watch watch = ticker_.watch();
    clock_.advance(2s);
    // Watching at 0 ticks at once; later ticks sit 0.4 s past each second, so 0.4 s and 1.4 s fall
    // within 2 s.
    EXPECT_EQ(ticks_, (std::vector<Clock::Duration>{0ms, 400ms, 1400ms}));
    ticker_.setAnchor(std::nullopt);
    clock_.advance(1s);
    EXPECT_EQ(ticks_.back(), 3s) << "back on whole seconds";
}

TEST_F(TickerTest, OtherIntervalsAlignToTheirOwnMultiples) {
    // A one-minute ticker first watched at 90 s ticks then, and after that on the 2, 3 and 4
    // minute marks.
    Ticker minutes(clock_, 1min);
    std::vector<Clock::Duration> beats;
    QObject::connect(&minutes, &Ticker::ticked, [&] { beats.push_back(sinceStart()); });
    clock_.advance(90s);
    const Ticker::Watch watch = minutes.watch();
    clock_.advance(3min);
    EXPECT_EQ(beats, (std::vector<Clock::Duration>{90s, 2min, 3min, 4min}));
}

TEST_F(TickerTest, AWatchOutlivingItsTickerIsHarmless) {
    auto ticker = std::make_unique<Ticker>(clock_);
    Ticker::Watch watch = ticker->watch();
    // Destroying the ticker detaches the watch, so nothing remains scheduled and the watch later
    // goes without effect.
    ticker.reset();
    EXPECT_FALSE(watch.isWatching());
    clock_.advance(3s);
    EXPECT_EQ(clock_.pendingCount(), 0u);
}

TEST_F(TickerTest, RunningIsAnnounced) {
    int changes = 0;
    QObject::connect(&ticker_, &Ticker::runningChanged, [&] { ++changes; });
    {
        const Ticker::Watch first = ticker_.watch();
        const Ticker::Watch second = ticker_.watch();
    }
    // Both watches overlap, so there is one start and one stop, giving two signals rather than
    // four.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace orlet
