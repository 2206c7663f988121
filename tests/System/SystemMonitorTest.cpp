/*
 * Tests SystemMonitor's sampling loop against a ManualClock and a FakeSystemSource that its
 * SamplerHub reads on a worker thread. Demand from viewers (acquire and release) or from the
 * pinned wing starts the loop; a priming read comes first, and passes then follow at an interval
 * derived from the setting and from low power. The fake source counts its reads: power reads count
 * passes, and tick reads beyond those count primes. Each pass in a test follows a fixed order:
 * move the counters, advance the clock, check that the due wait fired, then process events until
 * the reply is handled. It also checks RingBuffer, HistoryModel and CoreLoadModel along with the
 * change signals and list events the views bind to.
 */
#include "System/SystemMonitor.h"

#include "FakeSystemSource.h"
#include "ModelEvents.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "System/RingBuffer.h"
#include "System/SamplerHub.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace orlet {
namespace {

using namespace std::chrono_literals;

class SystemMonitorTest : public testing::Test {
protected:
    SystemMonitorTest() {
        // Two idle cores, one accelerator at 50 percent, fixed memory, a volume of 100 with 50
        // available, and an eth0 counter at zero.
        source->set({.ticks = std::vector<CPUTicks>{{0, 0, 0, 0}, {0, 0, 0, 0}},
                     .acceleratorPercents = {50},
                     .memory = VMCounters{.total = 1000, .internal = 400},
                     .volume = StorageStats{100, 50},
                     .interfaces = std::map<std::string, InterfaceTotals>{{"eth0", {0, 0}}}});
    }

    // Every pass moves the counters on, so each snapshot differs from the one before.
    void moveCountersOn() {
        // Each core gains 10 user and 30 idle ticks, a load of 0.25, and eth0 receives 1000 more
        // bytes on every pass.
        source->change([](auto& values) {
            if (values.ticks) {
                for (CPUTicks& core : *values.ticks) {
                    core.user += 10;
                    core.idle += 30;
                }
            }
            (*values.interfaces)["eth0"].received += 1000;
        });
    }

    // Waits for the worker's answer to reach the main thread: the monitor then waits on the
    // clock again (or, once stopped, the worker is gone).
    bool settled() {
        // Processes Qt events for up to 10 seconds until the monitor has scheduled its next wait.
        return test::processUntil([this] { return clock.pendingCount() > 0; }, 10s);
    }

    // Polls without processing Qt events, for conditions that the worker sets.
    static bool waitUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Advances to the next pass and lets it finish.
    void pass(Clock::Duration wait) {
        moveCountersOn();
        clock.advance(wait);
        // Nothing left pending after the advance means the due wait fired; otherwise the wait was
        // longer than the test expected.
        ASSERT_EQ(clock.pendingCount(), 0u) << "no pass was due";
        ASSERT_TRUE(settled());
    }

    int passes() const { return source->powerReads; }
    // A prime reads ticks but not power, so the surplus of tick reads over power reads counts
    // primes.
    int primes() const { return source->tickReads - passes(); }

    ManualClock clock;
    std::shared_ptr<test::FakeSystemSource> source = std::make_shared<test::FakeSystemSource>();
    double sampleInterval = 1.0;
    std::atomic<bool> lowPower = false;
    // Both callbacks read the fixture's fields on every call, so a test can change the setting or
    // low power between passes.
    SystemMonitor monitor{clock, std::make_unique<SamplerHub>(source),
                          [this] { return sampleInterval; }, [this] { return lowPower.load(); }};
};

TEST_F(SystemMonitorTest, AViewerStartsTheLoopWhichPrimesThenSamplesEveryInterval) {
    EXPECT_FALSE(monitor.isRunning());
    monitor.acquire();
    EXPECT_TRUE(monitor.isRunning());
    ASSERT_TRUE(settled());
    EXPECT_EQ(primes(), 1);
    EXPECT_EQ(passes(), 0);

    // The first snapshot measures over the priming gap.
    pass(250ms);
    EXPECT_EQ(passes(), 1);
    ASSERT_TRUE(monitor.snapshot().cpu);
    // 10 busy ticks of 40 give 0.25; 1000 bytes over 250 ms give 4000 bytes a second; the
    // accelerator's 50 percent gives 0.5.
    EXPECT_DOUBLE_EQ(monitor.snapshot().cpu->total, 0.25);
    ASSERT_TRUE(monitor.snapshot().network);
    EXPECT_DOUBLE_EQ(monitor.snapshot().network->download, 4000);
    EXPECT_EQ(monitor.snapshot().gpu, 0.5);
    EXPECT_EQ(monitor.snapshot().storage, (StorageStats{100, 50}));
    EXPECT_EQ(monitor.cpuHistory().values(), std::vector<double>{0.25});
    EXPECT_EQ(monitor.gpuHistory().values(), std::vector<double>{0.5});

    // 999 ms into the 1 s interval nothing runs; one more millisecond brings the second pass.
    clock.advance(999ms);
    EXPECT_EQ(passes(), 1);
    pass(1ms);
    EXPECT_EQ(passes(), 2);
    EXPECT_EQ(monitor.cpuHistory().elements().size(), 2u);
}

TEST_F(SystemMonitorTest, IntervalFollowsDemandSettingAndLowPower) {
    struct Case {
        const char* sentence;
        bool viewer;
        double setting;
        bool lowPower;
        Clock::Duration expected;
    };
    // The pinned wing alone samples every 5 s whatever the setting; a viewer uses the setting,
    // doubled in low power; fractions truncate to milliseconds; zero, negative and NaN fall back
    // to 1 s.
    const Case cases[] = {
        {"only the pinned wing", false, 1.0, false, 5s},
        {"only the pinned wing in low power", false, 2.0, true, 5s},
        {"a viewer at the default", true, 1.0, false, 1s},
        {"a viewer at 2 s in low power", true, 2.0, true, 4s},
        {"a fractional setting truncates to milliseconds", true, 1.2345, false, 1234ms},
        {"a zero setting samples every second", true, 0.0, false, 1s},
        {"a negative setting samples every second", true, -3.0, false, 1s},
        {"a broken setting samples every second", true, std::nan(""), false, 1s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        sampleInterval = c.setting;
        lowPower = c.lowPower;
        monitor.setPinnedDemand(!c.viewer);
        if (c.viewer) {
            monitor.acquire();
        }
        ASSERT_TRUE(settled());
        pass(250ms);
        const int before = passes();
        // One millisecond short of the interval must not start a pass, and the next millisecond
        // must start one.
        clock.advance(c.expected - 1ms);
        EXPECT_EQ(passes(), before);
        pass(1ms);
        EXPECT_EQ(passes(), before + 1);
        EXPECT_EQ(monitor.interval(), c.expected);
        if (c.viewer) {
            monitor.release();
        }
        // Each case ends with the loop stopped, so the next case starts over with a fresh prime.
        monitor.setPinnedDemand(false);
        EXPECT_FALSE(monitor.isRunning());
    }
}

// A viewer arriving while only pinned restarts the loop: a second prime, then passes every second
// instead of every five.
TEST_F(SystemMonitorTest, OpeningWithThePinnedWingRestartsAtTheViewingInterval) {
    monitor.setPinnedDemand(true);
    ASSERT_TRUE(settled());
    pass(250ms);
    clock.advance(2s);
    monitor.acquire();
    ASSERT_TRUE(settled());
    EXPECT_EQ(primes(), 2);
    pass(250ms);
    EXPECT_EQ(passes(), 2);
    pass(1s);
    EXPECT_EQ(passes(), 3);
}

TEST_F(SystemMonitorTest, ClosingWhilePinnedKeepsSamplingEveryFiveSecondsFromTheNextPass) {
    monitor.setPinnedDemand(true);
    monitor.acquire();
    ASSERT_TRUE(settled());
    pass(250ms);
    monitor.release();
    EXPECT_TRUE(monitor.isRunning());
    // The wait already begun keeps its length.
    pass(1s);
    EXPECT_EQ(passes(), 2);
    // After the wait that was already under way, release gives the pinned wing's 5 s interval,
    // with no new prime.
    clock.advance(4999ms);
    EXPECT_EQ(passes(), 2);
    pass(1ms);
    EXPECT_EQ(passes(), 3);
    EXPECT_EQ(primes(), 1);
}

TEST_F(SystemMonitorTest, ClosingStopsEverythingAndKeepsTheLastValues) {
    QSignalSpy running(&monitor, &SystemMonitor::isRunningChanged);
    monitor.acquire();
    ASSERT_TRUE(settled());
    pass(250ms);
    const SystemSnapshot last = monitor.snapshot();
    monitor.release();
    EXPECT_FALSE(monitor.isRunning());
    // Two signals, one for starting and one for stopping.
    EXPECT_EQ(running.count(), 2);
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(1h);
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(monitor.snapshot(), last);
    EXPECT_EQ(monitor.cpuHistory().elements().size(), 1u);
    // A release at zero demand leaves demand at 0, and the next acquire brings it to 1.
    monitor.release();
    EXPECT_EQ(monitor.demand(), 0);
    monitor.acquire();
    EXPECT_EQ(monitor.demand(), 1);
}

TEST_F(SystemMonitorTest, SuspensionStopsTheLoopAndWakingPrimesAfresh) {
    monitor.acquire();
    ASSERT_TRUE(settled());
    pass(250ms);
    monitor.setSuspended(true);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0u);
    monitor.acquire();
    EXPECT_FALSE(monitor.isRunning());
    monitor.setSuspended(false);
    EXPECT_TRUE(monitor.isRunning());
    ASSERT_TRUE(settled());
    EXPECT_EQ(primes(), 2);
    pass(250ms);
    EXPECT_EQ(passes(), 2);
}

// Holds the worker inside its power read, releases the viewer while the pass runs, then lets the
// read finish; the late reply must change nothing and schedule nothing.
TEST_F(SystemMonitorTest, ALoopCancelledDuringItsPassWritesNothing) {
    std::atomic<bool> hold = false;
    std::atomic<bool> held = false;
    source->duringPowerRead = [&] {
        while (hold) {
            held = true;
            std::this_thread::sleep_for(1ms);
        }
    };
    monitor.acquire();
    ASSERT_TRUE(settled());
    pass(250ms);
    const SystemSnapshot last = monitor.snapshot();
    moveCountersOn();
    hold = true;
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    // The viewer goes while the pass runs on the worker.
    monitor.release();
    hold = false;
    ASSERT_TRUE(waitUntil([&] { return source->powerReadsDone == 2; }));
    // Gives a queued reply from the worker time to be delivered before the checks.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(monitor.snapshot(), last);
    EXPECT_EQ(monitor.cpuHistory().elements().size(), 1u);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(SystemMonitorTest, HistoriesTakeOnlyPassesWithAValueAndObserversHearOfChangesOnly) {
    QSignalSpy snapshots(&monitor, &SystemMonitor::snapshotChanged);
    monitor.acquire();
    ASSERT_TRUE(settled());
    pass(250ms);
    EXPECT_EQ(snapshots.count(), 1);
    // The counters stand still: the same snapshot twice is no change.
    clock.advance(1s);
    // With the counters still, the first of these passes shows zero load and no throughput, which
    // differs from the first snapshot, and the second repeats it, so only one more signal comes.
    ASSERT_TRUE(settled());
    clock.advance(1s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(snapshots.count(), 2); // idle load and no throughput differ from the first
    EXPECT_EQ(monitor.cpuHistory().elements().size(), 3u);
    // With no ticks and no accelerator values, cpu and gpu become absent and neither history
    // grows.
    source->change([](auto& values) {
        values.ticks.reset();
        values.acceleratorPercents.clear();
    });
    pass(1s);
    EXPECT_FALSE(monitor.snapshot().cpu);
    EXPECT_FALSE(monitor.snapshot().gpu);
    EXPECT_EQ(monitor.cpuHistory().elements().size(), 3u);
    EXPECT_EQ(monitor.gpuHistory().elements().size(), 3u);
}

// At capacity 60, the 61st append drops the first value; capacity 0 still keeps the newest one.
TEST(RingBufferTest, TheNewestValuePushesOutTheOldest) {
    RingBuffer<double> buffer(60);
    for (int i = 1; i <= 61; ++i) {
        buffer.append(i);
    }
    ASSERT_EQ(buffer.elements().size(), 60u);
    EXPECT_EQ(buffer.elements().front(), 2);
    EXPECT_EQ(buffer.elements().back(), 61);
    RingBuffer<int> tiny(0);
    tiny.append(1);
    tiny.append(2);
    EXPECT_EQ(tiny.values(), std::vector<int>{2});
}

// What the views bind to --------------------------------------------------------------------------

TEST_F(SystemMonitorTest, PropertiesAndListsChangeExactlyWithTheSamples) {
    // A watch step lists the properties changed since the last step plus any faults; take() gives
    // list events since the last call as text like "insert 0-1".
    test::PropertyWatch watch(monitor);
    test::ModelEvents cores(*monitor.cores());
    test::ModelEvents cpuHistory(*monitor.cpuHistoryModel());
    test::ModelEvents gpuHistory(*monitor.gpuHistoryModel());
    const auto check = [&](const char* sentence, std::vector<std::string> changed,
                           std::vector<std::string> coreEvents,
                           std::vector<std::string> historyEvents) {
        SCOPED_TRACE(sentence);
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        EXPECT_EQ(cores.take(), coreEvents);
        EXPECT_EQ(cpuHistory.take(), historyEvents);
        EXPECT_EQ(gpuHistory.take(), historyEvents);
    };

    monitor.acquire();
    ASSERT_TRUE(settled());
    check("a viewer starts the loop", {"running"}, {}, {});

    pass(250ms);
    // The first sample changes every property; minutesRemaining stays at -1 because the fake
    // source has no battery.
    check("the first sample",
          {"cpu", "download", "gpu", "hasCpu", "hasGpu", "hasMemory", "hasNetwork", "hasStorage",
           "memoryPressure", "memoryTotal", "memoryUsed", "storageAvailable", "storageTotal"},
          {"insert 0-1"}, {"insert 0-0"});
    EXPECT_EQ(test::qmlKey(monitor.memoryPressure()), "Normal");
    EXPECT_EQ(monitor.property("cpu").toDouble(), 0.25);
    EXPECT_EQ(monitor.property("minutesRemaining").toInt(), -1) << "no battery";

    pass(1s);
    // With the same increments over a full second, load stays at 0.25, but download falls from
    // 4000 to 1000 bytes a second.
    check("the same load over a longer wait", {"download"}, {}, {"insert 1-1"});

    // Core 1 reaches 40 busy ticks of 70 while core 0 stays at 0.25, so only row 1 changes.
    source->change([](auto& values) { (*values.ticks)[1].user += 30; });
    pass(1s);
    check("one processor busier", {"cpu"}, {"change 1-1"}, {"insert 2-2"});

    monitor.release();
    check("the viewer goes", {"running"}, {}, {});
    EXPECT_TRUE(test::lowerCaseKeys<SystemMonitor::PressureKind>().empty());
}

// At capacity 3, a full history removes row 0 and then inserts at the end; a repeated value still
// appends.
TEST(SystemMonitorLists, AFullHistoryDropsItsOldestRowBeforeAddingOne) {
    HistoryModel history(3);
    test::ModelEvents events(history);
    const struct {
        double value;
        std::vector<std::string> events;
        std::vector<double> values;
    } steps[] = {
        {0.1, {"insert 0-0"}, {0.1}},
        {0.2, {"insert 1-1"}, {0.1, 0.2}},
        {0.3, {"insert 2-2"}, {0.1, 0.2, 0.3}},
        {0.4, {"remove 0-0", "insert 2-2"}, {0.2, 0.3, 0.4}},
        {0.4, {"remove 0-0", "insert 2-2"}, {0.3, 0.4, 0.4}},
    };
    for (const auto& step : steps) {
        history.append(step.value);
        EXPECT_EQ(events.take(), step.events) << step.value;
        EXPECT_EQ(history.values().values(), step.values);
        // The last row's ValueRole must hold the value just appended.
        EXPECT_EQ(history.index(history.count() - 1).data(HistoryModel::ValueRole), step.value);
    }
    EXPECT_EQ(history.capacity(), 3);
}

// Equal lengths give one change event spanning the first to the last differing row; a shorter list
// removes rows from the end, a longer one inserts at the end, and countChanged fires only when the
// length changes.
TEST(SystemMonitorLists, ProcessorLoadsChangeInPlaceAndGrowOrShrinkAtTheEnd) {
    CoreLoadModel cores;
    test::ModelEvents events(cores);
    int counts = 0;
    QObject::connect(&cores, &ListModel::countChanged, [&] { ++counts; });
    const struct {
        const char* sentence;
        std::vector<double> loads;
        std::vector<std::string> events;
        int counts;
    } steps[] = {
        {"the first sample", {0.1, 0.2}, {"insert 0-1"}, 1},
        {"the same loads", {0.1, 0.2}, {}, 1},
        {"one processor moved", {0.1, 0.5}, {"change 1-1"}, 1},
        {"both moved", {0.3, 0.6}, {"change 0-1"}, 1},
        {"a processor went offline", {0.3}, {"remove 1-1"}, 2},
        {"three came back", {0.3, 0.1, 0.1}, {"insert 1-2"}, 3},
        {"no sample", {}, {"remove 0-2"}, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        cores.setLoads(step.loads);
        EXPECT_EQ(events.take(), step.events);
        EXPECT_EQ(cores.loads(), step.loads);
        EXPECT_EQ(counts, step.counts);
    }
}

} // namespace
} // namespace orlet
