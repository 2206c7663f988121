/*
 * Gallery states for the notch's pop-ups. Each Case pairs an activity built from a TransientScene
 * with an optional time at which a weather item is held. transientStates collects the fixed cases
 * plus two per weather kind, then makes two states from every case: the activity view alone at its
 * own size, and the whole NotchView showing it over a grey background after the notch's pop. Both
 * kinds of state register a painted sample icon under the image source `app` before loading, and
 * keep their scenes in `keep` so the models outlive the render function.
 */
#include "Gallery.h"
#include "NotchScene.h"
#include "Style/views/ImageProvider.h"
#include "TransientScene.h"

#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace orlet::gallery {

namespace {

using Scene = test::TransientScene;
using LevelKind = TransientActivity::LevelKind;
using Severity = TransientActivity::Severity;
using Tone = TransientActivity::Tone;
using Kind = WeatherAlert::Kind;

// An application icon for notices: a rounded tile, as a theme's icon would fill it.
QImage sampleIcon(const QSize& requested) {
    // An invalid or empty request, such as QSize() or 0×0, falls back to 64×64 so there are pixels
    // to paint on.
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : QSize(64, 64);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled transparent first, so the corners outside the rounded tile stay see-through in the
    // premultiplied image.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Corner radii are 22% of each side, e.g. 14.08 px on the default 64×64 tile.
    tile.addRoundedRect(QRectF(QPointF(0, 0), size), size.width() * 0.22, size.height() * 0.22);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(0x5a, 0x8d, 0xee));
    fill.setColorAt(1, QColor(0x2b, 0x4c, 0xb8));
    painter.fillPath(tile, fill);
    painter.setPen(QPen(Qt::white, size.width() / 12.0));
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, QStringLiteral(">_"));
    return image;
}

// One pop-up case; a weather scene is held at `sceneTime`.
struct Case {
    std::string name;
    std::function<TransientActivity(Scene&)> activity;
    // Left unset for every case except the weather ones; holdScene does nothing without it.
    std::optional<double> sceneTime = std::nullopt;
};

void holdScene(const test::ViewHarness& harness, std::optional<double> sceneTime) {
    // Looks up the item named `scene` in the loaded view; a view without one, or a case without a
    // time, is left untouched.
    if (QQuickItem* weather = harness.itemNamed(QStringLiteral("scene"));
        weather != nullptr && sceneTime) {
        weather->setProperty("animating", false);
        weather->setProperty("origin", *sceneTime);
    }
}

// The pop-up's view alone, at the size of the closed notch or of the one grown for a weather
// alert.
State alone(const Case& c) {
    // The case name decides the size: every name starting with `weather` gets the alert size, all
    // others the closed notch's body size.
    const bool weather = c.name.starts_with("weather");
    const QSizeF size = weather ? QSizeF(Scene::alertWidth, Scene::alertHeight)
                                : QSizeF(Scene::bodyWidth, Scene::notchHeight);
    return {QStringLiteral("transient"), QString::fromStdString(c.name), size,
            [c, size](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<Scene>();
                // The activity is built from this scene, so scene-relative times such as inMinutes
                // resolve against it.
                scene->model.set(c.activity(*scene));
                // Registered before the load, so the icon source exists when the view first asks
                // for it.
                harness.engine().images().addSource(
                    QStringLiteral("app"),
                    [](const QString&, const QSize& requested) { return sampleIcon(requested); });
                QQuickItem* view = harness.load(QStringLiteral("Orlet.Notch"),
                                                QStringLiteral("TransientActivityView"),
                                                scene->properties(), size);
                // On a failed load, holdScene is skipped and the scene is not kept.
                if (view == nullptr) {
                    return;
                }
                holdScene(harness, c.sceneTime);
                keep.emplace_back(scene);
            }};
}

// The same pop-up as the whole notch shows it, over a desktop grey.
State inNotch(const Case& c) {
    const QSizeF panel(648, 224);
    return {QStringLiteral("notch-popup"), QString::fromStdString(c.name), panel,
            [c, panel](test::ViewHarness& harness, std::vector<std::any>& keep) {
                // `times` only serves to build the activity; the notch runs on its own clock, set
                // to Scene::afternoon.
                auto times = std::make_shared<Scene>();
                auto notch = std::make_shared<test::NotchScene>();
                notch->clock.setDate(Scene::afternoon);
                // Only the app-no-icon case turns icons off, matching the iconless app id that
                // case passes.
                notch->appsHaveIcons = c.name != "app-no-icon";
                harness.engine().images().addSource(
                    QStringLiteral("app"),
                    [](const QString&, const QSize& requested) { return sampleIcon(requested); });
                harness.setBackground(QColor(92, 98, 110));
                QQuickItem* view =
                    harness.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"),
                                 notch->properties(), panel);
                if (view == nullptr) {
                    return;
                }
                // The activity is shown only after a successful load, so a failed load leaves
                // nothing shown and nothing kept.
                notch->model.show(c.activity(*times));
                // Held before its first frame.
                holdScene(harness, c.sceneTime);
                // The notch's pop is over, the pop-up's time is not.
                notch->clock.advance(NotchViewModel::popDuration);
                // The two clocks move separately: the notch clock by the pop duration, the harness
                // by 600 ms.
                harness.advance(std::chrono::milliseconds(600));
                keep.emplace_back(times);
                keep.emplace_back(notch);
            }};
}

Case level(const char* name, LevelKind kind, double value, bool muted) {
    // The level value is passed through unchanged, e.g. 0.34 for volume-34, and the case has no
    // scene time.
    return {name, [=](Scene&) { return TransientActivity::level(kind, value, muted); }, {}};
}

std::vector<Case> weatherAlerts() {
    // Seconds after 2001, early in a flash: 233,573,295 periods of 3.4 s.
    const double flash = 233573295 * 3.4 + 0.05;
    const struct {
        Kind kind;
        const char* name;
        const char* measure;
    } kinds[] = {
        {Kind::hail, "hail", nullptr},
        {Kind::thunderstorm, "thunderstorm", nullptr},
        {Kind::freezingRain, "freezing-rain", nullptr},
        {Kind::wind, "wind", "Gusts up to 80 km/h"},
        {Kind::heavySnow, "heavy-snow", "3 cm in an hour"},
        {Kind::heavyRain, "heavy-rain", "12 mm in an hour"},
        {Kind::heat, "heat", "39\u00b0"},
        {Kind::cold, "cold", "-18\u00b0"},
    };
    // Each kind yields two cases, named weather-<kind>-flash and weather-<kind>-later, so the
    // eight kinds give sixteen weather cases.
    std::vector<Case> cases;
    for (const auto& k : kinds) {
        const Kind kind = k.kind;
        // Only wind, heavy snow, heavy rain, heat and cold carry a measure; hail, thunderstorm and
        // freezing rain pass nullopt.
        const std::optional<QString> measure =
            k.measure ? std::optional(QString::fromUtf8(k.measure)) : std::nullopt;
        // In a flash (for the storms), starting now, with its place.
        cases.push_back(Case{std::string("weather-") + k.name + "-flash",
                             [kind, measure](Scene& s) {
                                 return TransientActivity::weather(WeatherAlert{
                                     kind, s.inMinutes(0), measure, QStringLiteral("Berlin")});
                             },
                             flash});
        // Between flashes, later today, place unknown.
        cases.push_back(Case{std::string("weather-") + k.name + "-later",
                             [kind](Scene& s) {
                                 // This case is held 1.65 s after the flash time, which puts it
                                 // 1.7 s into a 3.4 s period, its midpoint.
                                 return TransientActivity::weather(WeatherAlert{
                                     kind, s.inMinutes(180), std::nullopt, std::nullopt});
                             },
                             flash + 1.65});
    }
    return cases;
}

HeadphoneBattery buds(const char* name, std::optional<int> left, std::optional<int> right,
                      std::optional<int> caseLevel) {
    // Missing levels stay nullopt, as in headphones-unknown, where all three are absent.
    return HeadphoneBattery{QString::fromUtf8(name), left, right, caseLevel, std::nullopt};
}

} // namespace

std::vector<State> transientStates() {
    std::vector<Case> cases{
        level("volume-muted", LevelKind::volume, 0.6, true),
        level("volume-0", LevelKind::volume, 0, false),
        level("volume-34", LevelKind::volume, 0.34, false),
        level("volume-67", LevelKind::volume, 0.67, false),
        level("brightness-39", LevelKind::brightness, 0.39, false),
        level("brightness-40", LevelKind::brightness, 0.4, false),
        {"charging", [](Scene&) { return TransientActivity::charging(0.62, 95); }},
        {"alert-warning",
         [](Scene&) {
             return TransientActivity::alert(QStringLiteral("battery.25percent"),
                                             QStringLiteral("20%"), Severity::warning);
         }},
        {"alert-critical",
         [](Scene&) {
             return TransientActivity::alert(QStringLiteral("internaldrive.fill"),
                                             QStringLiteral("4 GB free"), Severity::critical);
         }},
        {"headphones-low",
         [](Scene&) {
             return TransientActivity::headphones(buds("Ana's AirPods Pro", 15, 40, 90));
         }},
        {"headphones-unknown",
         [](Scene&) {
             return TransientActivity::headphones(
                 buds("WH-1000XM4", std::nullopt, std::nullopt, std::nullopt));
         }},
        {"app-success",
         [](Scene&) {
             return TransientActivity::app(QStringLiteral("org.gnome.Terminal"),
                                           QStringLiteral("checkmark.circle.fill"),
                                           QStringLiteral("Build passed"), Tone::success);
         }},
        {"app-attention",
         [](Scene&) {
             return TransientActivity::app(QStringLiteral("org.gnome.Terminal"),
                                           QStringLiteral("exclamationmark.bubble.fill"),
                                           QStringLiteral("Needs you"), Tone::attention);
         }},
        {"app-failure",
         [](Scene&) {
             return TransientActivity::app(QStringLiteral("org.gnome.Terminal"),
                                           QStringLiteral("xmark.octagon.fill"),
                                           QStringLiteral("Tests failed"), Tone::failure);
         }},
        {"app-info",
         [](Scene&) {
             return TransientActivity::app(QStringLiteral("org.gnome.Terminal"),
                                           QStringLiteral("bell.fill"),
                                           QStringLiteral("Tests started on main"), Tone::info);
         }},
        {"app-no-icon",
         [](Scene&) {
             return TransientActivity::app(QString::fromUtf8(Scene::iconless),
                                           QStringLiteral("checkmark.circle.fill"),
                                           QStringLiteral("Synced"), Tone::success);
         }},
    };
    // Weather cases are appended after the fixed ones, so they come last in each half of the
    // states.
    for (Case& c : weatherAlerts()) {
        cases.push_back(std::move(c));
    }
    std::vector<State> states;
    // All alone states come first, then the in-notch states for the same cases in the same order:
    // 2 × (16 fixed + 16 weather) = 64 states.
    for (const Case& c : cases) {
        states.push_back(alone(c));
    }
    for (const Case& c : cases) {
        states.push_back(inNotch(c));
    }
    return states;
}

} // namespace orlet::gallery
