/*
 * Drives CpuWingModel through a real SystemMonitor on a ManualClock, whose sampler hub reads a
 * FakeSystemSource on a worker, and checks what the QML CpuTrailing view shows. Pinning demand
 * starts the loop and its priming read; moving the fake counters and advancing the clock by the
 * priming gap then runs one measured pass.
 */
#include "FakeSystemSource.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "System/views/CpuWingModel.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <thread>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// The CPU wing on the real monitor, sampling a fake machine on its worker.
class CpuWingTest : public ::testing::Test {
protected:
    // Two cores at zero ticks give the priming read a baseline to subtract from.
    CpuWingTest() { source->set({.ticks = std::vector<CPUTicks>{{0, 0, 0, 0}, {0, 0, 0, 0}}}); }

    // Lets the worker's answer reach the main thread: the monitor then waits on the clock.
    bool settled() {
        // Once the monitor waits on the clock again, the worker's reply has been handled.
        return test::processUntil([this] { return clock.pendingCount() > 0; }, 10s);
    }

    ManualClock clock;
    std::shared_ptr<test::FakeSystemSource> source = std::make_shared<test::FakeSystemSource>();
    SystemMonitor monitor{clock, std::make_unique<SamplerHub>(source), [] { return 1.0; },
                          [] { return false; }};
    CpuWingModel model{monitor};
    test::ViewHarness harness;
};

TEST_F(CpuWingTest, ADashBeforeTheFirstSampleThenThePercentage) {
    ASSERT_TRUE(harness.load(QStringLiteral("Orlet.System"), QStringLiteral("CpuTrailing"),
                             {{QStringLiteral("model"), QVariant::fromValue(&model)}}, {40, 22}));
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("—")));

    monitor.setPinnedDemand(true);
    ASSERT_TRUE(settled()); // primed
    EXPECT_EQ(model.text(), "—");
    // Each core gains 42 user and 58 idle ticks, 42 busy out of 100, which the model must show as
    // 42%.
    source->change([](auto& values) {
        for (CPUTicks& core : *values.ticks) {
            core.user += 42;
            core.idle += 58;
        }
    });
    clock.advance(SystemMonitor::primingGap);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.text(), "42%");
    QQuickItem* figure = harness.itemWithText(QStringLiteral("42%"));
    ASSERT_TRUE(figure);
    // The figure must be drawn in the CPU palette colour, compared as packed RGB.
    EXPECT_EQ(figure->property("color").value<QColor>().rgb(),
              QColor::fromRgbF(0.48f, 0.65f, 1.0f).rgb());
    // Unpinning with no viewer stops the loop before the fixture goes.
    monitor.setPinnedDemand(false);
}

} // namespace
} // namespace orlet
