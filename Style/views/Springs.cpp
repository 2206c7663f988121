#include "Style/views/Springs.h"

#include "Platform/Log.h"

#include <cmath>

namespace orlet {

SpringParameters Springs::parameters(const Spring& spring) {
    const Spring::Stepping stepping = spring.stepping();
    return {stepping.spring, stepping.damping, spring.response, spring.dampingFraction};
}

SpringParameters Springs::of(double response, double dampingFraction) const {
    if (!(response > 0) || !(dampingFraction >= 0) || !std::isfinite(response) ||
        !std::isfinite(dampingFraction)) {
        qCWarning(logApp) << "A spring needs a positive response and a damping fraction of at "
                             "least 0, not"
                          << response << "and" << dampingFraction << "; it jumps in one step";
        // With damping 1 every step forgets the velocity, and spring 1/h then covers the whole
        // distance in one step.
        return {1 / Spring::stepSeconds, 1, response, dampingFraction};
    }
    return parameters(Spring{response, dampingFraction});
}

} // namespace orlet
