#pragma once

#include "Platform/Clock.h"

#include <limits>

namespace orlet {

// The monotonic clock, with delays on precise Qt timers of the calling (main) thread. A job
// that is cancelled stops its timer, so nothing wakes the process for work that will not run.
class SystemClock : public Clock {
public:
    // Qt timers count in int milliseconds (24.8 days); longer delays run as several spans.
    static constexpr std::chrono::milliseconds longestSpan{std::numeric_limits<int>::max()};

    explicit SystemClock(std::chrono::milliseconds span = longestSpan) : span_(span) {}

    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    Date date() const override { return std::chrono::system_clock::now(); }
    DelayedJob schedule(Duration delay, std::function<void()> action) override;

private:
    std::chrono::milliseconds span_;
};

} // namespace orlet
