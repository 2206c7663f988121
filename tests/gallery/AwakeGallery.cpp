/*
 * Builds the keep-awake gallery states: the steam cup alone, animating or still, and the trailing
 * wing in each mode. trailing() takes a function that derives the mode from the scene's clock,
 * starts the scene's keep-awake with that mode unless the function returns nothing, loads
 * AwakeTrailing with the scene's model and keeps the scene alive.
 */
#include "Gallery.h"
#include "WingScenes.h"

#include <memory>

namespace orlet::gallery {

namespace {

using Mode = KeepAwake::Mode;

State trailing(const char* state, std::function<std::optional<Mode>(const ManualClock&)> mode) {
    const QSizeF size(80, 22);
    return {QStringLiteral("awake-trailing"), QString::fromUtf8(state), size,
            [size, mode](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<AwakeScene>();
                // An empty optional skips the start, which is how "off" shows the wing with
                // nothing running.
                if (const std::optional<Mode> m = mode(scene->clock)) {
                    scene->awake.start(*m);
                }
                harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("AwakeTrailing"),
                             {{QStringLiteral("model"), QVariant::fromValue(&scene->model)}}, size);
                keep.emplace_back(scene);
            }};
}

State cup(const char* state, bool animating) {
    return {QStringLiteral("steam-cup"), QString::fromUtf8(state), QSizeF(22, 22),
            [animating](test::ViewHarness& harness, std::vector<std::any>&) {
                harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("SteamCupView"),
                             {{QStringLiteral("animating"), animating}}, QSizeF(22, 22));
            }};
}

} // namespace

std::vector<State> awakeStates() {
    using namespace std::chrono_literals;
    return {
        cup("animating", true),
        cup("still", false),
        trailing("until", [](const ManualClock& c) { return Mode::until(c.date() + 45min); }),
        trailing("until-hours",
                 [](const ManualClock& c) { return Mode::until(c.date() + 3h + 25s); }),
        trailing(
            "while-running",
            [](const ManualClock&) { return Mode::whileRunning(42, QStringLiteral("Firefox")); }),
        trailing("while-running-long",
                 [](const ManualClock&) {
                     return Mode::whileRunning(42, QStringLiteral("LibreOffice Impress"));
                 }),
        trailing("indefinite", [](const ManualClock&) { return Mode::indefinite(); }),
        trailing("off", [](const ManualClock&) { return std::nullopt; }),
    };
}

} // namespace orlet::gallery
