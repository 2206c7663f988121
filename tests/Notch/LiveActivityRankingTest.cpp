/*
 * Tests the ranking that picks which live activity holds the notch's wings from a set of boolean
 * states. Each parameterised case switches some states on and expects the highest-ranked one on to
 * win, from the demo at the bottom through the pinned CPU, keep-awake, music, a featured agent and
 * a timer up to an agent waiting for the user. With nothing on there is no winner.
 */
#include "Notch/LiveActivityRanking.h"

#include "TestNames.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orlet {

// Lets gtest print an optional activity by its name, or "none", when a case fails.
void PrintTo(const std::optional<LiveActivity>& live, std::ostream* os) {
    *os << (live ? name(*live) : "none");
}

namespace {

using Inputs = LiveActivityRanking::Inputs;

// Each row turns states on from the lowest rank up; the winner is the highest one on.
struct RankCase {
    const char* sentence;
    Inputs inputs;
    std::optional<LiveActivity> winner;
};

class WingRanking : public testing::TestWithParam<RankCase> {};

TEST_P(WingRanking, TheHighestStateOnWins) {
    EXPECT_EQ(LiveActivityRanking::winner(GetParam().inputs), GetParam().winner);
}

// Starts from default-constructed inputs and lets a lambda switch states on; taking a plain
// function pointer limits it to lambdas without captures.
Inputs with(void (*set)(Inputs&)) {
    Inputs inputs;
    set(inputs);
    return inputs;
}

// The last case sets the fields by position, seven trues in declaration order.
INSTANTIATE_TEST_SUITE_P(
    States, WingRanking,
    testing::Values(
        RankCase{"nothing claims the wings", {}, std::nullopt},
        RankCase{"demo", with([](Inputs& i) { i.demo = true; }), LiveActivity::demo},
        RankCase{"the pinned CPU beats the demo", with([](Inputs& i) { i.demo = i.pinCPU = true; }),
                 LiveActivity::cpu},
        RankCase{"keep-awake beats the CPU", with([](Inputs& i) { i.pinCPU = i.keepAwake = true; }),
                 LiveActivity::awake},
        RankCase{"music beats keep-awake",
                 with([](Inputs& i) { i.pinCPU = i.keepAwake = i.mediaPlaying = true; }),
                 LiveActivity::nowPlaying},
        RankCase{"an agent beats music",
                 with([](Inputs& i) { i.mediaPlaying = i.agentFeatured = true; }),
                 LiveActivity::agent},
        RankCase{"a timer beats an ordinary agent",
                 with([](Inputs& i) { i.agentFeatured = i.timerActive = true; }),
                 LiveActivity::timer},
        RankCase{"a paused timer beats music",
                 with([](Inputs& i) { i.mediaPlaying = i.timerActive = true; }),
                 LiveActivity::timer},
        RankCase{"an agent waiting for the user beats the timer", with([](Inputs& i) {
                     // Waiting ranks an agent above the timer only while an agent is also
                     // featured, as the next case shows.
                     i.mediaPlaying = i.timerActive = i.agentFeatured = i.agentWaiting = true;
                 }),
                 LiveActivity::agent},
        RankCase{"waiting without a featured activity claims nothing",
                 with([](Inputs& i) { i.agentWaiting = true; }), std::nullopt},
        RankCase{"every state on shows the waiting agent",
                 Inputs{true, true, true, true, true, true, true}, LiveActivity::agent}),
    test::SentenceName{});

} // namespace
} // namespace orlet
