#include "Gallery.h"
#include "Platform/ManualClock.h"
#include "Today/FocusTimer.h"
#include "Today/views/TimerWingModel.h"

#include <memory>

namespace orlet::gallery {

namespace {

// The focus timer and its wing model, on a manual clock.
struct TimerScene {
    ManualClock clock;
    FocusTimer timer{{clock, {}}};
    TimerWingModel model{timer, clock};
};

State timer(const char* state, std::function<void(TimerScene&)> prepare) {
    const QSizeF size(60, 22);
    return {QStringLiteral("timer-countdown"), QString::fromUtf8(state), size,
            [size, prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<TimerScene>();
                prepare(*scene);
                harness.load(QStringLiteral("Orlet.Today"), QStringLiteral("TimerCountdownText"),
                             {{QStringLiteral("model"), QVariant::fromValue(&scene->model)}}, size);
                keep.emplace_back(scene);
            }};
}

} // namespace

std::vector<State> timerStates() {
    using namespace std::chrono_literals;
    return {
        timer("running",
              [](TimerScene& s) {
                  s.timer.startPreset(2);
                  s.clock.advance(61s);
              }),
        timer("paused",
              [](TimerScene& s) {
                  s.timer.startPreset(0);
                  s.clock.advance(28s);
                  s.timer.pause();
              }),
        timer("long", [](TimerScene& s) { s.timer.startMinutes(95); }),
        timer("idle", [](TimerScene&) {}),
    };
}

} // namespace orlet::gallery
