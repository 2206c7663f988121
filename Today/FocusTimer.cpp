/*
 * Runs a count-down whose state is a variant of Running (an end on the injected clock plus the
 * session's total), Paused (seconds left plus total) or Idle. Starting, resuming and adding a
 * minute all go through run(), which cancels any pending completion job, stores a new end and
 * schedules finish() for that delay; pause() and stop() cancel the job instead. finish() returns
 * to Idle, plays the sound and sends a "<label> done" alert through showTransient. The property
 * getters derive their values from the current case, and the mutating calls end with changed(),
 * which forwards to onChange when it is set.
 */
#include "Today/FocusTimer.h"

#include <cmath>

namespace orlet {

const std::array<FocusTimer::Preset, 4>& FocusTimer::presets() {
    static const std::array<Preset, 4> list{{
        {5, QStringLiteral("Break")},
        {15, QStringLiteral("Timer")},
        {25, QStringLiteral("Focus")},
        {50, QStringLiteral("Deep work")},
    }};
    return list;
}

FocusTimer::FocusTimer(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

QString FocusTimer::format(double seconds) {
    // Rounds up, so 4.2 seconds still show as 0:05, and clamps negatives to 0; 3725 seconds give
    // 1:02:05.
    const long long s = std::max(0LL, static_cast<long long>(std::ceil(seconds)));
    if (s < 3600) {
        // Below an hour only minutes and seconds: 245 gives "4:05".
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    }
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

double FocusTimer::remaining() const {
    // Derived from the end each time it is asked, clamped at 0 because the finish job may run a
    // little after the end has passed.
    if (const Running* running = std::get_if<Running>(&state_)) {
        return std::max(0.0,
                        std::chrono::duration<double>(running->end - env_.clock.now()).count());
    }
    if (const Paused* paused = std::get_if<Paused>(&state_)) {
        return paused->remaining;
    }
    return 0;
}

FocusTimer::StateKind FocusTimer::stateKind() const {
    if (std::holds_alternative<Running>(state_)) {
        return StateKind::Running;
    }
    if (std::holds_alternative<Paused>(state_)) {
        return StateKind::Paused;
    }
    return StateKind::Idle;
}

qint64 FocusTimer::endMilliseconds() const {
    const Running* running = std::get_if<Running>(&state_);
    if (running == nullptr) {
        return 0;
    }
    // The end as milliseconds since the clock's epoch; every other case gives 0.
    return std::chrono::duration_cast<std::chrono::milliseconds>(running->end.time_since_epoch())
        .count();
}

double FocusTimer::duration() const {
    if (const Running* running = std::get_if<Running>(&state_)) {
        return running->total;
    }
    if (const Paused* paused = std::get_if<Paused>(&state_)) {
        return paused->total;
    }
    return 0;
}

double FocusTimer::pausedRemaining() const {
    const Paused* paused = std::get_if<Paused>(&state_);
    return paused == nullptr ? 0 : paused->remaining;
}

QString FocusTimer::fixedText() const {
    // While Running the view counts down to `end` itself; Idle has no paused remainder, so it
    // shows "0:00".
    return std::holds_alternative<Running>(state_) ? QString() : format(pausedRemaining());
}

void FocusTimer::startPreset(int index) {
    // Any index outside 0..3 is ignored.
    if (index >= 0 && index < static_cast<int>(presets().size())) {
        start(presets()[static_cast<std::size_t>(index)]);
    }
}

void FocusTimer::start(const Preset& preset) {
    setLabel(preset.label);
    // A fresh start has its remainder equal to its total: 25 minutes gives run(1500, 1500).
    run(preset.minutes * 60.0, preset.minutes * 60.0);
}

void FocusTimer::startMinutes(int minutes) {
    start(Preset{minutes, QStringLiteral("Timer")});
}

void FocusTimer::pause() {
    const Running* running = std::get_if<Running>(&state_);
    if (running == nullptr) {
        return;
    }
    // Cancelled first so the completion cannot fire after the state has already become Paused.
    completion_.cancel();
    // Clamped to 0 when the end has passed but finish() has not yet run.
    const double left = std::chrono::duration<double>(running->end - env_.clock.now()).count();
    setState(Paused{left > 0 ? left : 0, running->total});
    changed();
}

void FocusTimer::resume() {
    if (const Paused* paused = std::get_if<Paused>(&state_)) {
        // Copied, because run() replaces the variant and so destroys the Paused that `paused`
        // points into.
        const Paused was = *paused;
        run(was.remaining, was.total);
    }
}

void FocusTimer::stop() {
    completion_.cancel();
    setState(Idle{});
    changed();
}

void FocusTimer::addMinute() {
    if (const Running* running = std::get_if<Running>(&state_)) {
        const double left = std::chrono::duration<double>(running->end - env_.clock.now()).count();
        // Restarts with one more minute on both counts: 120 seconds left of 1500 becomes run(180,
        // 1560), which also reschedules the completion.
        run(left + 60, running->total + 60);
    } else if (const Paused* paused = std::get_if<Paused>(&state_)) {
        setState(Paused{paused->remaining + 60, paused->total + 60});
        changed();
    }
}

void FocusTimer::run(double seconds, double total) {
    // Keeps a single completion pending, so an earlier end cannot fire finish() on a session that
    // was extended or restarted.
    completion_.cancel();
    const auto length = std::chrono::duration_cast<Clock::Duration>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
    setState(Running{env_.clock.now() + length, total});
    // The job lives in completion_, which later run(), pause() and stop() calls cancel.
    completion_ = env_.clock.schedule(length, [this] { finish(); });
    changed();
}

void FocusTimer::finish() {
    setState(Idle{});
    if (env_.playSound) {
        env_.playSound();
    }
    if (showTransient) {
        showTransient(TransientActivity::alert(QStringLiteral("timer"),
                                               label_ + QStringLiteral(" done"),
                                               TransientActivity::Severity::warning));
    }
    changed();
}

void FocusTimer::setState(State state) {
    // Compared with the defaulted ==, so storing an equal state emits nothing.
    if (state != state_) {
        state_ = std::move(state);
        emit stateChanged();
    }
}

void FocusTimer::setLabel(const QString& label) {
    if (label != label_) {
        label_ = label;
        emit labelChanged();
    }
}

void FocusTimer::changed() {
    if (onChange) {
        onChange();
    }
}

} // namespace orlet
