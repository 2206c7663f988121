#include "Platform/SystemClock.h"

#include <QTimer>
#include <limits>

namespace orlet {
namespace {

class TimerState : public DelayedJob::State {
public:
    using State::State;

    void start(std::chrono::milliseconds delay, std::chrono::milliseconds span,
               const std::shared_ptr<TimerState>& self) {
        remaining_ = delay;
        span_ = span;
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        // The connection keeps the state alive, so a detached job still runs; cancelling
        // deletes the timer and with it this reference.
        QObject::connect(timer_.get(), &QTimer::timeout, [state = self] {
            if (state->remaining_ > std::chrono::milliseconds::zero()) {
                state->armNextSpan();
                return;
            }
            // The timer may not be deleted from inside its own signal.
            if (QTimer* timer = state->timer_.release()) {
                timer->deleteLater();
            }
            state->fire();
        });
        armNextSpan();
    }

    void cancel() override {
        State::cancel();
        timer_.reset();
    }

private:
    void armNextSpan() {
        const std::chrono::milliseconds next = std::min(remaining_, span_);
        remaining_ -= next;
        timer_->start(next);
    }

    std::unique_ptr<QTimer> timer_;
    std::chrono::milliseconds remaining_{0};
    std::chrono::milliseconds span_{SystemClock::longestSpan};
};

} // namespace

DelayedJob SystemClock::schedule(Duration delay, std::function<void()> action) {
    auto state = std::make_shared<TimerState>(std::move(action));
    // Round up: a job must never run before its time.
    state->start(std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero())),
                 std::max(span_, std::chrono::milliseconds(1)), state);
    return DelayedJob(state);
}

} // namespace orlet
