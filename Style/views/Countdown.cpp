#include "Style/views/Countdown.h"

#include <algorithm>

namespace orlet {

Countdown::Countdown(Clock& clock, Format format, QObject* parent)
    : QObject(parent), clock_(clock), format_(std::move(format)) {}

Clock::Duration Countdown::firstTick(Clock::Duration left) {
    return std::max(Clock::Duration::zero(), left % Clock::Duration(interval) + lateness);
}

void Countdown::run(Clock::TimePoint end) {
    if (end_ == end) {
        return;
    }
    end_ = end;
    refresh();
    next_.cancel();
    if (watchers_ > 0) {
        startTicking();
    }
}

void Countdown::show(const QString& text) {
    next_.cancel();
    end_.reset();
    setText(text);
}

void Countdown::acquire() {
    if (++watchers_ == 1 && end_) {
        // What passed while nobody looked is shown at once.
        refresh();
        startTicking();
    }
}

void Countdown::release() {
    if (watchers_ > 0 && --watchers_ == 0) {
        next_.cancel();
    }
}

void Countdown::startTicking() {
    const Clock::TimePoint now = clock_.now();
    due_ = now + firstTick(*end_ - now);
    next_ = clock_.schedule(due_ - now, [this] { tick(); });
}

// Ticks keep to one grid of whole seconds from the first; a late tick (a busy or sleeping
// machine) skips the ones it missed instead of running them all at once.
void Countdown::tick() {
    refresh();
    const Clock::TimePoint now = clock_.now();
    do {
        due_ += interval;
    } while (due_ <= now);
    next_ = clock_.schedule(due_ - now, [this] { tick(); });
}

void Countdown::refresh() {
    const double left = std::chrono::duration<double>(*end_ - clock_.now()).count();
    setText(format_(std::max(0.0, left)));
}

void Countdown::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        emit textChanged();
    }
}

} // namespace orlet
