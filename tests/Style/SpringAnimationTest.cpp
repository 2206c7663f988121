/*
 * Runs Qt Quick's SpringAnimation inside a QML object under a manual animation driver. It checks
 * that the spring and damping values the Springs type hands to QML make the animation move as the
 * Spring closed form predicts. Each test loads a QtObject whose value has a spring Behavior, sets
 * a target, then steps the shared driver 16 ms at a time. Every frame is compared with a stepped
 * reference and with the closed form.
 */
#include "Style/Spring.h"
#include "Style/views/Springs.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orlet {
namespace {

// A real SpringAnimation behind a property, driven 16 ms at a time (a 62.5 Hz display).
class SpringAnimationTest : public ::testing::Test {
protected:
    // The created object goes at teardown, while the engine that created it is still alive.
    void TearDown() override { object_.reset(); }

    // `springLine` binds the animation's spring and damping.
    void load(const QByteArray& springLine) {
        QQmlComponent component(&engine_);
        // The caller's line is spliced into the SpringAnimation. Epsilon 0.0001 is how near the
        // target the animation must be before it comes to rest.
        component.setData("import QtQuick\n"
                          "import Orlet.Style\n"
                          "QtObject {\n"
                          "    id: root\n"
                          "    property real spring: 0\n"
                          "    property real damping: 0\n"
                          "    property real value: 0\n"
                          "    Behavior on value {\n"
                          "        SpringAnimation { " +
                              springLine +
                              " epsilon: 0.0001 }\n"
                              "    }\n"
                              "}\n",
                          QUrl());
        object_.reset(component.create());
        // On a QML error the test stops here and prints the component's error text.
        ASSERT_TRUE(object_) << component.errorString().toStdString();
    }

    double value() const { return object_->property("value").toDouble(); }
    // Writing value goes through the Behavior, so it starts the animation instead of jumping.
    // Settling lets the animation start before the first frame.
    void setTarget(double target) {
        object_->setProperty("value", target);
        settle();
    }
    // Each frame advances the driver 16 ms, flushes posted events, then samples value. Entry n is
    // therefore the position after n plus 1 steps.
    std::vector<double> frames(int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) {
            test::ManualAnimationDriver::shared().step(16);
            settle();
            values.push_back(value());
        }
        return values;
    }
    // The animation timer starts and stops its animations through posted calls.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    ViewEngine engine_;
    std::unique_ptr<QObject> object_;
};

// Qt's own stepping rule, as the springs' conversion assumes it.
std::vector<double> steps(const Spring::Stepping& stepping, double& x, double& v, double to,
                          int count) {
    std::vector<double> path;
    for (int i = 0; i < count; ++i) {
        // Velocity is updated first, then position with the new velocity, which puts the output
        // half a step ahead of the continuous spring. x and v are left at the last state so a
        // caller can carry on from it.
        v += stepping.spring * (to - x) - stepping.damping * v;
        x += v * Spring::stepSeconds;
        path.push_back(x);
    }
    return path;
}

// Reads the named springs through QML and checks each against its C++ value. Tab's response comes
// through unchanged, and Springs.of builds one from a response and a damping fraction.
TEST_F(SpringAnimationTest, TheNamedSpringsReachQml) {
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Orlet.Style\nQtObject {\n"
                      "    property real openSpring: Springs.open.spring\n"
                      "    property real popDamping: Springs.pop.damping\n"
                      "    property real tabResponse: Springs.tab.response\n"
                      "    property real levelSpring: Springs.of(0.15, 1.0).spring\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_DOUBLE_EQ(object->property("openSpring").toDouble(), Spring::open.stepping().spring);
    EXPECT_DOUBLE_EQ(object->property("popDamping").toDouble(), Spring::pop.stepping().damping);
    EXPECT_DOUBLE_EQ(object->property("tabResponse").toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(object->property("levelSpring").toDouble(),
                     (Spring{0.15, 1.0}.stepping().spring));
}

TEST_F(SpringAnimationTest, QtStepsAsTheConversionAssumes) {
    // Frame by frame, the real animation is the stepping rule, and within 0.7 % of the spring.
    load("spring: Springs.open.spring; damping: Springs.open.damping;");
    setTarget(100);
    const std::vector<double> shown = frames(60);
    double x = 0;
    double v = 0;
    // Starts from rest at 0 towards 100, as the animation did.
    const std::vector<double> expected = steps(Spring::open.stepping(), x, v, 100, 60);
    for (std::size_t n = 0; n < shown.size(); ++n) {
        EXPECT_NEAR(shown[n], expected[n], 1e-9) << "frame " << n + 1;
        // Frame n plus 1 is compared half a step past its end, to match the stepping rule's
        // half-step lead. The 0.7 tolerance is 0.7 % of the 100 travel.
        const double t = (double(n) + 1.5) * Spring::stepSeconds;
        EXPECT_NEAR(shown[n], Spring::open.at(t, 0, 100).position, 0.7) << "frame " << n + 1;
    }
}

TEST_F(SpringAnimationTest, ARetargetKeepsTheVelocity) {
    // Towards 100, then back to 40 after 12 frames: Qt keeps the velocity it had, so the motion
    // turns smoothly and stays on the spring's path from where it was, instead of starting over.
    load("spring: Springs.pop.spring; damping: Springs.pop.damping;");
    setTarget(100);
    const std::vector<double> out = frames(12);
    setTarget(40);
    const std::vector<double> back = frames(80);

    double x = 0;
    double v = 0;
    const std::vector<double> expectedOut = steps(Spring::pop.stepping(), x, v, 100, 12);
    EXPECT_NEAR(out.back(), expectedOut.back(), 1e-9);
    // The state after 12 steps with its velocity dropped: how the motion would go if it restarted
    // from rest.
    double restX = x;
    double restV = 0;
    const std::vector<double> fromRest = steps(Spring::pop.stepping(), restX, restV, 40, 1);
    // x and v still hold the 12-step state, so this continues the same motion towards 40.
    const std::vector<double> expectedBack = steps(Spring::pop.stepping(), x, v, 40, 80);
    EXPECT_GT(std::abs(back[0] - fromRest[0]), 0.5) << "a restart from rest looks different";
    // The closed-form state half a step into the 13th frame, which serves as the start of the way
    // back.
    const Spring::State turn = Spring::pop.at(12.5 * Spring::stepSeconds, 0, 100);
    for (std::size_t n = 0; n < back.size(); ++n) {
        // Exactly, until Qt snaps to rest within its epsilon.
        EXPECT_NEAR(back[n], expectedBack[n], 1e-4) << "frame " << n + 1;
        const double t = (double(n) + 1.5) * Spring::stepSeconds;
        EXPECT_NEAR(back[n], Spring::pop.at(t, turn.position, 40, turn.velocity).position, 2.0)
            << "frame " << n + 1;
    }
    EXPECT_NEAR(back.back(), 40, 0.01);
}

TEST_F(SpringAnimationTest, ABadSpringReachesItsTargetInOneStep) {
    load("spring: root.spring; damping: root.damping;");
    // A response of 0 is the bad case. Its parameters go into a QVariant and are read back as
    // SpringParameters, then bound as the animation's spring and damping.
    const QVariant bad = QVariant::fromValue(Springs().of(0, 0.8));
    const auto parameters = bad.value<SpringParameters>();
    object_->setProperty("spring", parameters.spring);
    object_->setProperty("damping", parameters.damping);
    setTarget(30);
    const std::vector<double> shown = frames(2);
    // Both frames already show 30: the first step lands on the target and stays there.
    EXPECT_DOUBLE_EQ(shown[0], 30);
    EXPECT_DOUBLE_EQ(shown[1], 30);
}

} // namespace
} // namespace orlet
