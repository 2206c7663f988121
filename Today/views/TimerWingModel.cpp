/*
 * Mirrors the focus timer for the closed notch: state and symbol are read from the timer on each
 * access, while the countdown is pointed at the running session's end, or frozen at the time left,
 * each time the timer's state changes.
 */
#include "Today/views/TimerWingModel.h"

#include "Today/FocusTimer.h"

#include <variant>

namespace orlet {

TimerWingModel::TimerWingModel(FocusTimer& timer, Clock& clock, QObject* parent)
    : QObject(parent), timer_(timer), countdown_(clock, &FocusTimer::format) {
    // The countdown is retargeted before stateChanged goes out, so a view reacting to it already
    // reads the new time.
    connect(&timer_, &FocusTimer::stateChanged, this, [this] {
        follow();
        emit stateChanged();
    });
    follow();
}

TimerWingModel::State TimerWingModel::state() const {
    switch (timer_.stateKind()) {
    case FocusTimer::StateKind::Running:
        return State::Running;
    case FocusTimer::StateKind::Paused:
        return State::Paused;
    case FocusTimer::StateKind::Idle:
        break;
    }
    return State::Idle;
}

QString TimerWingModel::symbol() const {
    return state() == State::Paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("timer");
}

void TimerWingModel::follow() {
    if (const auto* running = std::get_if<FocusTimer::Running>(&timer_.state())) {
        countdown_.run(running->end);
    } else {
        // Paused: the time left, still; idle: 0:00.
        countdown_.show(FocusTimer::format(timer_.pausedRemaining()));
    }
}

} // namespace orlet
