/*
 * Gallery states for the weather tab. Each state builds a WeatherTabScene with options such as
 * locale and lets `prepare` steer the fake location and weather sources and the service. It then
 * loads WeatherView on the scene's properties. Only the loading state skips the extra answer after
 * loading. The scene is kept in `keep` so the objects the view binds to outlive the render
 * function.
 */
#include "Gallery.h"
#include "WeatherTabScene.h"

#include <memory>

namespace orlet::gallery {

namespace {

using Scene = test::WeatherTabScene;
using Authorization = LocationSource::Authorization;

// The open notch's content area below the header.
const QSizeF tab(532, 142);

// A state of the tab; appearing may fetch again, so the fakes answer once more after it loads
// unless the state is about waiting.
State weather(const char* state, Scene::Options options, std::function<void(Scene&)> prepare,
              bool answerAfterLoading = true) {
    return {QStringLiteral("weather"), QString::fromUtf8(state), tab,
            [options, prepare, answerAfterLoading](test::ViewHarness& harness,
                                                   std::vector<std::any>& keep) {
                auto scene = std::make_shared<Scene>(options);
                prepare(*scene);
                harness.load(QStringLiteral("Orlet.Weather"), QStringLiteral("WeatherView"),
                             scene->properties(), tab);
                if (answerAfterLoading) {
                    scene->answer();
                }
                keep.emplace_back(scene);
            }};
}

} // namespace

std::vector<State> weatherStates() {
    return {
        weather("report-celsius", {}, [](Scene& s) { s.fetchCity(QStringLiteral("Berlin")); }),
        weather("report-fahrenheit", {"en_US", "America/New_York", true},
                [](Scene& s) { s.fetchCity(QStringLiteral("Berlin")); }),
        weather("report-located", {},
                [](Scene& s) {
                    // Authorization is set before the reload, the position is delivered after it,
                    // and answer() runs last; the extra answer after loading comes on top of this
                    // one.
                    s.location.state = Authorization::authorized;
                    s.service->reload(true);
                    s.location.onLocation(52.52, 13.4);
                    s.answer();
                }),
        weather(
            "loading", {},
            [](Scene& s) {
                // Turning off the automatic answer before setting the city leaves that fetch
                // pending, and passing false below skips the answer after loading as well.
                s.weather.answerOnNextTurn = false;
                s.service->setCity(QStringLiteral("Berlin"));
            },
            false),
        weather("needs-location", {}, [](Scene& s) { s.service->reload(true); }),
        weather("location-denied", {},
                [](Scene& s) {
                    s.location.state = Authorization::denied;
                    s.service->reload(true);
                }),
        weather("failed", {},
                [](Scene& s) {
                    // Every report request now yields an offline failure, so the fetch started by
                    // fetchCity fails.
                    s.weather.reportFor = [] {
                        return WeatherSource::ReportResult(
                            WeatherSource::Failure{WeatherSource::Failure::Reason::offline, {}});
                    };
                    s.fetchCity(QStringLiteral("Berlin"));
                }),
    };
}

} // namespace orlet::gallery
