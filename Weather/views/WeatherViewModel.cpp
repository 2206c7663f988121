/*
 * Presents the weather service to the weather tab: its status, which face to show, the prompt, and
 * the report as texts. The text getters read the service's current report on each call and give
 * empty strings when there is none. Only the face, the hour list and the sun item are kept here,
 * and the service's signals refresh them. A new report refills the hours, recomputes the face,
 * emits reportChanged and then recomputes the sun item, which schedules its own next update.
 */
#include "Weather/views/WeatherViewModel.h"

#include "Weather/LocationSettings.h"
#include "Weather/WeatherCondition.h"
#include "Weather/WeatherService.h"

namespace orlet {

namespace {

// A report wins over every status, so a reload in progress also keeps it on screen.
WeatherViewModel::Face faceOf(const WeatherService& service) {
    if (service.report()) {
        // A failed refresh keeps showing the last report.
        return WeatherViewModel::Face::Report;
    }
    switch (service.status().state) {
    case WeatherService::Status::Case::idle:
    case WeatherService::Status::Case::loading:
        return WeatherViewModel::Face::Placeholder;
    case WeatherService::Status::Case::needsLocation:
    case WeatherService::Status::Case::locationDenied:
    case WeatherService::Status::Case::failed:
        return WeatherViewModel::Face::Prompt;
    }
    return WeatherViewModel::Face::Placeholder;
}

} // namespace

WeatherViewModel::WeatherViewModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), hours_(env_.locale, env_.timeZone),
      face_(faceOf(env_.service)) {
    // A status change alters the prompt and, while there is no report, the face.
    connect(&env_.service, &WeatherService::statusChanged, this, [this] {
        emit statusChanged();
        updateFace();
    });
    connect(&env_.service, &WeatherService::reportChanged, this, &WeatherViewModel::reportUpdated);
    // Place name and city feed placeName and placeIsLocated, which notify through reportChanged.
    // These signals re-emit it without touching the hours or the sun.
    connect(&env_.service, &WeatherService::placeNameChanged, this,
            &WeatherViewModel::reportChanged);
    connect(&env_.service, &WeatherService::cityChanged, this, &WeatherViewModel::reportChanged);
    // Picks up any report the service already holds.
    reportUpdated();
}

WeatherViewModel::Status WeatherViewModel::status() const {
    switch (env_.service.status().state) {
    case WeatherService::Status::Case::idle:
        return Status::Idle;
    case WeatherService::Status::Case::loading:
        return Status::Loading;
    case WeatherService::Status::Case::needsLocation:
        return Status::NeedsLocation;
    case WeatherService::Status::Case::locationDenied:
        return Status::LocationDenied;
    case WeatherService::Status::Case::failed:
        return Status::Failed;
    }
    return Status::Idle;
}

WeatherViewModel::Face WeatherViewModel::face() const {
    return face_;
}

QString WeatherViewModel::promptText() const {
    switch (status()) {
    case Status::NeedsLocation:
        return QStringLiteral("Show the weather where you are, or set a city in Settings › Tabs.");
    case Status::LocationDenied:
        return QStringLiteral(
            "Location access is off. Allow it, or set a city in Settings › Tabs.");
    case Status::Failed:
        return env_.service.status().message;
    case Status::Idle:
    case Status::Loading:
        break;
    }
    return {};
}

QString WeatherViewModel::promptButton() const {
    switch (status()) {
    case Status::NeedsLocation:
        return QStringLiteral("Use My Location");
    case Status::LocationDenied:
        // Only where the desktop has a page for it.
        return env_.locationSettings.isAvailable() ? QStringLiteral("Open Privacy Settings")
                                                   : QString();
    case Status::Failed:
        return QStringLiteral("Try Again");
    case Status::Idle:
    case Status::Loading:
        break;
    }
    return {};
}

// Acts on the status as read now, the same status that chose the button's title; idle and loading
// do nothing.
void WeatherViewModel::activatePrompt() {
    switch (status()) {
    case Status::NeedsLocation:
        env_.service.requestLocationAccess();
        break;
    case Status::LocationDenied:
        env_.locationSettings.open();
        break;
    case Status::Failed:
        env_.service.reload(true);
        break;
    case Status::Idle:
    case Status::Loading:
        break;
    }
}

// The sun item is recomputed too, since a sunrise or sunset can have passed since it was last
// computed.
void WeatherViewModel::appeared() {
    env_.service.reloadIfStale();
    updateSun();
}

QString WeatherViewModel::temperature() const {
    const auto& report = env_.service.report();
    return report ? WeatherFormat::degrees(report->temperature) : QString();
}

QString WeatherViewModel::conditionSymbol() const {
    const auto& report = env_.service.report();
    return report ? WeatherCondition(report->code).symbol(report->isDay) : QString();
}

QString WeatherViewModel::conditionTitle() const {
    const auto& report = env_.service.report();
    return report ? WeatherCondition(report->code).title() : QString();
}

QString WeatherViewModel::placeName() const {
    return env_.service.placeName().value_or(QString());
}

bool WeatherViewModel::placeIsLocated() const {
    return env_.service.city().isEmpty();
}

QString WeatherViewModel::highLow() const {
    const auto& report = env_.service.report();
    return report ? WeatherFormat::highLow(report->high, report->low) : QString();
}

QString WeatherViewModel::feelsLike() const {
    const auto& report = env_.service.report();
    return report ? WeatherFormat::feelsLike(report->feelsLike) : QString();
}

QString WeatherViewModel::wind() const {
    const auto& report = env_.service.report();
    if (!report) {
        return {};
    }
    return WeatherFormat::wind(report->windSpeed, report->fahrenheit).value_or(QString());
}

QDateTime WeatherViewModel::now() const {
    // Uses the environment's clock, not the system time, at millisecond precision in UTC.
    const auto since = env_.clock.date().time_since_epoch();
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count(), QTimeZone::utc());
}

void WeatherViewModel::reportUpdated() {
    const auto& report = env_.service.report();
    hours_.setHours(report ? report->hours : std::vector<WeatherReport::Hour>());
    updateFace();
    emit reportChanged();
    updateSun();
}

void WeatherViewModel::updateFace() {
    const Face face = faceOf(env_.service);
    if (face != face_) {
        face_ = face;
        emit faceChanged();
    }
}

void WeatherViewModel::updateSun() {
    const auto& report = env_.service.report();
    const QDateTime current = now();
    std::optional<WeatherFormat::SunItem> sun;
    // The pending update is dropped first, so at most one stays scheduled, and none stays once the
    // report is gone.
    sunJob_.cancel();
    if (report) {
        sun = WeatherFormat::sun(*report, current, env_.locale, env_.timeZone);
        // The item turns from sunrise to sunset, then goes: once each, when it happens.
        if (const std::optional<QDateTime> next = WeatherFormat::nextSunChange(*report, current)) {
            // A change already past is clamped to 0 ms. The extra second runs the update after the
            // change, so it sees the new state: a sunset 90 s away gives a call in 91 s.
            const qint64 ms = std::max<qint64>(current.msecsTo(*next), 0);
            sunJob_ = env_.clock.schedule(std::chrono::milliseconds(ms) + std::chrono::seconds(1),
                                          [this] { updateSun(); });
        }
    }
    // Emits only when the item differs, so a rescheduled call that finds the same item stays
    // quiet.
    if (sun != sun_) {
        sun_ = std::move(sun);
        emit sunChanged();
    }
}

} // namespace orlet
