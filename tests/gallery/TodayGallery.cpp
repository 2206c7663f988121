/*
 * Gallery states for the focus timer's countdown text. Each state builds a TimerScene with its own
 * manual clock and lets `prepare` start, advance or pause the timer. It then loads
 * TimerCountdownText on the wing model and keeps the scene alive in `keep`.
 */
#include "Gallery.h"
#include "WingScenes.h"

#include <memory>

namespace orlet::gallery {

namespace {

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
                  // The clock moves 28 s before the pause, so the paused timer has already run
                  // part of preset 0 rather than being freshly started.
                  s.timer.pause();
              }),
        timer("long", [](TimerScene& s) { s.timer.startMinutes(95); }),
        timer("idle", [](TimerScene&) {}),
    };
}

} // namespace orlet::gallery
