/*
 * Picks the activity for the closed notch's wings by testing the inputs in a fixed order; the
 * first true one wins.
 */
#include "Notch/LiveActivityRanking.h"

namespace orlet {

std::optional<LiveActivity> LiveActivityRanking::winner(const Inputs& inputs) {
    // A featured agent outranks the timer only while it waits: featured, not waiting, with the
    // timer active gives the timer.
    if (inputs.agentFeatured && inputs.agentWaiting) {
        return LiveActivity::agent;
    }
    if (inputs.timerActive) {
        return LiveActivity::timer;
    }
    if (inputs.agentFeatured) {
        return LiveActivity::agent;
    }
    if (inputs.mediaPlaying) {
        return LiveActivity::nowPlaying;
    }
    if (inputs.keepAwake) {
        return LiveActivity::awake;
    }
    if (inputs.pinCPU) {
        return LiveActivity::cpu;
    }
    if (inputs.demo) {
        return LiveActivity::demo;
    }
    return std::nullopt;
}

} // namespace orlet
