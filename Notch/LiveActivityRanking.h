#pragma once

#include "Platform/LiveActivity.h"

#include <optional>

namespace orlet {

// The one choice of what the closed notch shows in its wings, made from plain facts about the
// services so it can be decided, and tested, without any of them.
class LiveActivityRanking {
public:
    struct Inputs {
        bool agentFeatured = false; ///< the activity center features an activity
        bool agentWaiting = false;  ///< that activity waits for the user
        bool timerActive = false;   ///< the focus timer runs or is paused
        bool mediaPlaying = false;  ///< something plays now
        bool keepAwake = false;     ///< keep-awake is on
        bool pinCPU = false;        ///< the user keeps the CPU figure in the wings
        bool demo = false;          ///< the demo wings are asked for
        bool operator==(const Inputs&) const = default;
    };

    // Highest first: a waiting agent, the focus timer, any featured agent, playing media,
    // keep-awake, the pinned CPU, the demo; none when nothing claims the wings.
    static std::optional<LiveActivity> winner(const Inputs& inputs);
};

} // namespace orlet
