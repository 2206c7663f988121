#pragma once

#include "Notch/LiveActivityRanking.h"

#include <optional>

namespace orlet {

class NotchCoordinator;

// The services behind the notch as the application wires them: the coordinator starts and
// stops them with itself, ranks the wings on their states and tells them the winner. The notch
// knows no service itself.
class NotchServices {
public:
    virtual ~NotchServices() = default;

    // Once, from the coordinator's start(): after the first notches exist, before the first
    // ranking. Sets the services' callbacks to reach `coordinator` and starts the services.
    virtual void start(NotchCoordinator& coordinator) = 0;
    // From the coordinator's stop(), after its notches closed: from here on nothing of the
    // services may reach the coordinator.
    virtual void stop() = 0;

    // The services' states the wings are ranked on; the demo flag is the coordinator's own.
    virtual LiveActivityRanking::Inputs rankingInputs() const = 0;
    // Each ranking's winner, before the notches are given it.
    virtual void liveActivityChosen(std::optional<LiveActivity> live) = 0;
};

} // namespace orlet
