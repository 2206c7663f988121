/*
 * Loads the TimerCountdownText QML item offscreen with a TimerWingModel over a real FocusTimer,
 * both driven by one ManualClock, and checks its text as the clock advances. The timer, which has
 * an empty sound callback, and the model are members built before load() hands the model to QML.
 * The tests cover pause and resume, stop, hiding the item, and a steady width.
 */
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Today/FocusTimer.h"
#include "Today/views/TimerWingModel.h"
#include "ViewHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// The timer's right wing on the real focus timer, offscreen on the manual clock.
class TimerWingTest : public ::testing::Test {
protected:
    QQuickItem* load() {
        return harness.load(QStringLiteral("Orlet.Today"), QStringLiteral("TimerCountdownText"),
                            {{QStringLiteral("model"), QVariant::fromValue(&model)}}, {60, 22});
    }
    QString shown() const { return harness.root()->property("text").toString(); }

    ManualClock clock;
    FocusTimer timer{{clock, {}}};
    TimerWingModel model{timer, clock};
    test::ViewHarness harness;
};

TEST_F(TimerWingTest, APausedTimerShowsItsTimeLeftWithoutTickingAndTicksAgainOnResuming) {
    timer.startPreset(0); // five minutes
    ASSERT_TRUE(load());
    EXPECT_EQ(shown(), "5:00");
    // The shown seconds turn just after the time left crosses them.
    clock.advance(28s);
    // 272 s are left, but the tick for that second lands just after it, so 4:33 still shows;
    // pausing shows the exact 4:32.
    EXPECT_EQ(shown(), "4:33");

    timer.pause();
    EXPECT_EQ(model.symbol(), "pause.circle.fill");
    EXPECT_EQ(shown(), "4:32");
    EXPECT_FALSE(model.countdown()->isTicking());
    EXPECT_EQ(clock.pendingCount(), 0u) << "nothing waits on the clock";
    clock.advance(10s);
    EXPECT_EQ(shown(), "4:32");

    timer.resume();
    EXPECT_EQ(model.symbol(), "timer");
    EXPECT_EQ(shown(), "4:32");
    // 1010 ms rather than 1 s, to pass the tick that lands just after the second.
    clock.advance(1010ms);
    EXPECT_EQ(shown(), "4:31");
    clock.advance(1s);
    EXPECT_EQ(shown(), "4:30");
}

TEST_F(TimerWingTest, IdleShowsZeroAndAStoppedTimerStopsTicking) {
    ASSERT_TRUE(load());
    EXPECT_EQ(model.state(), TimerWingModel::State::Idle);
    EXPECT_EQ(shown(), "0:00");

    timer.startPreset(1); // fifteen minutes
    EXPECT_EQ(model.state(), TimerWingModel::State::Running);
    EXPECT_EQ(shown(), "15:00");
    // 900 − 61.01 = 838.99 s, shown rounded up as 13:59.
    clock.advance(61010ms);
    EXPECT_EQ(shown(), "13:59");

    timer.stop();
    EXPECT_EQ(shown(), "0:00");
    EXPECT_FALSE(model.countdown()->isTicking());
}

TEST_F(TimerWingTest, TicksOnlyWhileTheWingIsShown) {
    timer.startPreset(0);
    QQuickItem* wing = load();
    ASSERT_TRUE(wing);
    EXPECT_TRUE(model.countdown()->isTicking());

    wing->setVisible(false);
    EXPECT_FALSE(model.countdown()->isTicking());
    clock.advance(30s);

    // Shown again, it catches up at once.
    wing->setVisible(true);
    EXPECT_TRUE(model.countdown()->isTicking());
    EXPECT_EQ(shown(), "4:30");

    // Taking it out of the scene stops the ticking, as hiding does.
    wing->setParentItem(nullptr);
    EXPECT_FALSE(model.countdown()->isTicking());
}

TEST_F(TimerWingTest, ItsWidthHoldsWhileTheDigitsChange) {
    timer.startPreset(0);
    QQuickItem* wing = load();
    ASSERT_TRUE(wing);
    clock.advance(10ms);
    const qreal width = wing->implicitWidth();
    EXPECT_GT(width, 0);
    // Twelve seconds of changing digits must not change the implicit width.
    for (int second = 0; second < 12; ++second) {
        clock.advance(1s);
        EXPECT_EQ(wing->implicitWidth(), width) << shown().toStdString();
    }
}

} // namespace
} // namespace orlet
