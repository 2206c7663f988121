#include "Style/Spring.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace orlet {
namespace {

// The springs the views use: the notch's four, the level bars', the weather alert card's; and
// one above critical damping, for the third form of the motion.
const Spring springs[] = {Spring::open,      Spring::close,    Spring::pop,     Spring::tab,
                          Spring{0.15, 1.0}, Spring{0.5, 0.7}, Spring{0.3, 1.6}};

std::string label(const Spring& spring) {
    return "response " + std::to_string(spring.response) + ", damping fraction " +
           std::to_string(spring.dampingFraction);
}

TEST(SpringTest, ItsMotionSolvesItsEquation) {
    // x'' = -k (x - to) - c x' for a unit mass, checked by central differences of the closed
    // form, from rest and from a moving start.
    constexpr double dt = 1e-5;
    for (const Spring& spring : springs) {
        SCOPED_TRACE(label(spring));
        for (const double v0 : {0.0, -300.0}) {
            for (double t = 0.01; t < 1.0; t += 0.07) {
                const auto before = spring.at(t - dt, 0, 100, v0);
                const auto now = spring.at(t, 0, 100, v0);
                const auto after = spring.at(t + dt, 0, 100, v0);
                const double acceleration =
                    (after.position - 2 * now.position + before.position) / (dt * dt);
                const double force =
                    -spring.stiffness() * (now.position - 100) - spring.damping() * now.velocity;
                EXPECT_NEAR(acceleration, force, 1e-3 * std::max(1.0, std::abs(force)));
                EXPECT_NEAR(now.velocity, (after.position - before.position) / (2 * dt),
                            1e-6 * std::max(1.0, std::abs(now.velocity)));
            }
        }
    }
}

TEST(SpringTest, ItStartsWhereItIsAndSettlesOnTheTarget) {
    for (const Spring& spring : springs) {
        SCOPED_TRACE(label(spring));
        EXPECT_EQ(spring.at(0, 10, 50, 7), (Spring::State{10, 7}));
        const auto late = spring.at(5 * spring.response, 10, 50, 7);
        EXPECT_NEAR(late.position, 50, 0.1);
        EXPECT_NEAR(late.velocity, 0, 1);
    }
}

TEST(SpringTest, OnlyAnUnderdampedSpringOvershoots) {
    for (const Spring& spring : springs) {
        double highest = 0;
        for (double t = 0; t < 3; t += 0.002) {
            highest = std::max(highest, spring.at(t, 0, 1).position);
        }
        if (spring.dampingFraction < 1) {
            // The first overshoot of a damped oscillator: e^(-ζπ / sqrt(1 - ζ²)).
            const double zeta = spring.dampingFraction;
            EXPECT_NEAR(highest - 1, std::exp(-zeta * M_PI / std::sqrt(1 - zeta * zeta)), 1e-4)
                << label(spring);
        } else {
            EXPECT_LE(highest, 1.0) << label(spring);
        }
    }
}

TEST(SpringTest, CriticalDampingJoinsItsNeighbours) {
    const Spring critical{0.4, 1.0};
    for (const double zeta : {1.0 - 1e-6, 1.0 + 1e-6}) {
        const Spring near{0.4, zeta};
        for (const double t : {0.05, 0.2, 0.6}) {
            EXPECT_NEAR(near.at(t, 0, 1, 2).position, critical.at(t, 0, 1, 2).position, 1e-5);
            EXPECT_NEAR(near.at(t, 0, 1, 2).velocity, critical.at(t, 0, 1, 2).velocity, 1e-4);
        }
    }
}

// Qt Quick's SpringAnimation, step by step: each 16 ms, v += spring (to - x) - damping v, then
// x += v h. The path it draws, from rest at 0 towards 1.
std::vector<double> qtSteps(const Spring::Stepping& stepping, double from, double to, double v,
                            int count) {
    std::vector<double> path{from};
    double x = from;
    for (int i = 0; i < count; ++i) {
        v += stepping.spring * (to - x) - stepping.damping * v;
        x += v * Spring::stepSeconds;
        path.push_back(x);
    }
    return path;
}

// How far the steps stray from the spring, as a share of the travel: step n is on screen for
// the n-th 16 ms, so it is held against the spring halfway through it.
double worstStray(const Spring& spring, const std::vector<double>& steps, double from, double to,
                  double v0) {
    double worst = 0;
    for (std::size_t n = 1; n < steps.size(); ++n) {
        const double t = (double(n) + 0.5) * Spring::stepSeconds;
        worst = std::max(worst, std::abs(steps[n] - spring.at(t, from, to, v0).position));
    }
    return worst / std::abs(to - from);
}

TEST(SpringTest, QtStepsFollowTheSpring) {
    const struct {
        Spring spring;
        double stray; // measured, rounded up
    } cases[] = {
        {Spring::open, 0.007},      {Spring::close, 0.008},    {Spring::pop, 0.013},
        {Spring::tab, 0.009},       {Spring{0.5, 0.7}, 0.005}, {Spring{0.3, 1.6}, 0.010},
        {Spring{0.15, 1.0}, 0.030}, // nine steps to settle: 16 ms is coarse for it
    };
    for (const auto& c : cases) {
        const auto steps = qtSteps(c.spring.stepping(), 0, 1, 0, 150);
        EXPECT_LT(worstStray(c.spring, steps, 0, 1, 0), c.stray) << label(c.spring);
        EXPECT_NEAR(steps.back(), 1, 1e-3) << label(c.spring) << " settles";
    }
}

TEST(SpringTest, QtStepsKeepTheSpringsDecayAndFrequency) {
    // Past the start, the steps and the spring differ only by how the start excited them: the
    // ratio of successive errors from the target is the spring's own.
    for (const Spring& spring : {Spring::pop, Spring{0.5, 0.7}}) {
        const Spring::Stepping stepping = spring.stepping();
        const double h = Spring::stepSeconds;
        const double w = 2 * M_PI / spring.response;
        const double a = std::exp(-spring.dampingFraction * w * h);
        // One step's matrix has determinant 1 - damping and trace 2 - spring h - damping.
        EXPECT_NEAR(1 - stepping.damping, a * a, 1e-12) << label(spring);
        EXPECT_NEAR(2 - stepping.spring * h - stepping.damping,
                    2 * a * std::cos(w * std::sqrt(1 - std::pow(spring.dampingFraction, 2)) * h),
                    1e-12)
            << label(spring);
    }
}

TEST(SpringTest, ARetargetedSpringKeepsItsVelocity) {
    // On its way to 100 the target moves back to 40: Qt keeps the velocity and steps on; so
    // does the spring, from the state it had there. The new target's first pull leads the
    // spring by half a step again, as at the start.
    const Spring spring = Spring::open;
    const auto first = qtSteps(spring.stepping(), 0, 100, 0, 12);
    const double x = first.back();
    const double v = (first[12] - first[11]) / Spring::stepSeconds;
    const auto second = qtSteps(spring.stepping(), x, 40, v, 100);
    const auto at = spring.at(12.5 * Spring::stepSeconds, 0, 100);
    double worst = 0;
    for (std::size_t n = 1; n < second.size(); ++n) {
        const double t = (double(n) + 0.5) * Spring::stepSeconds;
        worst = std::max(worst,
                         std::abs(second[n] - spring.at(t, at.position, 40, at.velocity).position));
    }
    EXPECT_LT(worst / 100, 0.015);
}

} // namespace
} // namespace orlet
