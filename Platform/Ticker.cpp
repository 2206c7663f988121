#include "Platform/Ticker.h"

#include <algorithm>

namespace orlet {

Ticker::Watch& Ticker::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        release();
        ticker_ = std::exchange(other.ticker_, nullptr);
    }
    return *this;
}

void Ticker::Watch::release() {
    if (Ticker* ticker = ticker_.data()) {
        ticker_ = nullptr;
        ticker->release();
    }
}

Ticker::Ticker(Clock& clock, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), clock_(clock), interval_(std::max(interval, std::chrono::milliseconds(1))),
      now_(clock.now()), date_(clock.date()) {}

Ticker::Watch Ticker::watch() {
    acquire();
    return Watch(this);
}

void Ticker::acquire() {
    if (++watchers_ == 1) {
        emit runningChanged();
        tick(Clock::Duration::zero());
    }
}

void Ticker::release() {
    if (watchers_ == 0) {
        return;
    }
    if (--watchers_ == 0) {
        next_.cancel();
        emit runningChanged();
    }
}

void Ticker::setAnchor(std::optional<Clock::TimePoint> anchor) {
    if (anchor_ == anchor) {
        return;
    }
    anchor_ = anchor;
    if (isRunning()) {
        scheduleNext(Clock::Duration::zero());
    }
}

QDateTime Ticker::dateTime() const {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date_.time_since_epoch()).count());
}

void Ticker::tick(Clock::Duration atLeast) {
    now_ = clock_.now();
    date_ = clock_.date();
    ++count_;
    scheduleNext(atLeast);
    emit ticked();
}

// After a timed tick the next one is at least half an interval away: a tick that landed a hair
// before its boundary (the wall clock being slewed under a monotonic timer) is not followed by a
// second one at the boundary itself.
void Ticker::scheduleNext(Clock::Duration atLeast) {
    Clock::Duration delay = untilNextTick();
    if (delay < atLeast) {
        delay += interval_;
    }
    next_ = clock_.schedule(delay, [this] { tick(interval_ / 2); });
}

// The time to the next whole multiple of the interval after now, a full interval when now is
// on one. Read afresh at every tick, so a wall clock that was set realigns at the next tick.
Clock::Duration Ticker::untilNextTick() const {
    const Clock::Duration interval = interval_;
    const Clock::Duration phase =
        anchor_ ? clock_.now() - *anchor_ : clock_.date().time_since_epoch();
    Clock::Duration past = phase % interval;
    if (past < Clock::Duration::zero()) {
        past += interval;
    }
    return interval - past;
}

} // namespace orlet
