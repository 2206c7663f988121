/*
 * Turns an optional TransientActivity into a flat Shown record of everything its view draws and
 * publishes it through one changed signal. set builds a fresh record with shownOf, which picks the
 * case from the first accessor of the activity that answers, fills the identity with identityOf
 * and leaves the rest at Shown's defaults; no activity gives the default record of Kind::None. The
 * new record is compared field by field with the current one, so changed fires only on a drawn
 * difference. Weather alerts read the clock, locale and time zone from the environment.
 */
#include "Notch/TransientViewModel.h"

#include "Platform/StatFormat.h"
#include "Style/StatColor.h"

namespace orlet {
namespace {

// Qt's white with its alpha taken from a 0…1 fraction: white(0.9) has an alpha of about 230 of
// 255.
QColor white(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// Only critical is drawn in the bad colour; every other severity gets the warning colour.
QColor severityColor(TransientActivity::Severity severity) {
    return severity == TransientActivity::Severity::critical ? StatColor::bad() : StatColor::warn();
}

QColor toneColor(TransientActivity::Tone tone) {
    switch (tone) {
    case TransientActivity::Tone::success:
        return StatColor::memory();
    case TransientActivity::Tone::attention:
        return StatColor::warn();
    case TransientActivity::Tone::failure:
        return StatColor::bad();
    // Info leaves the switch and takes the near-white default below.
    case TransientActivity::Tone::info:
        break;
    }
    return white(0.9);
}

// 1 January 2001, 00:00 UTC, where the scenes' time counts from.
constexpr double referenceDate = 978307200;

// Works at millisecond precision: a date one minute after the reference gives 60.
double secondsSinceReference(Clock::Date date) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return static_cast<double>(ms) / 1000 - referenceDate;
}

// Kept in UTC here; timingOf applies the environment's zone when it writes the time.
QDateTime dateTimeOf(Clock::Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
        QTimeZone::utc());
}

} // namespace

TransientViewModel::TransientViewModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

void TransientViewModel::set(const std::optional<TransientActivity>& activity) {
    Shown shown = activity ? shownOf(*activity) : Shown{};
    // An update in place keeps its scene running on; a new kind starts its own.
    if (shown.kind == Kind::Weather && shown.identity == shown_.identity) {
        shown.sceneOrigin = shown_.sceneOrigin;
    }
    if (shown == shown_) {
        return;
    }
    shown_ = std::move(shown);
    emit changed();
}

// Brightness ignores muted and switches at 0.4. Volume, when not muted and above zero: 0.2 gives
// one wave, 0.34 and 0.5 two, 0.67 and above three.
QString TransientViewModel::levelSymbol(TransientActivity::LevelKind kind, double value,
                                        bool muted) {
    if (kind == TransientActivity::LevelKind::brightness) {
        return value < 0.4 ? QStringLiteral("sun.min.fill") : QStringLiteral("sun.max.fill");
    }
    if (muted || value == 0) {
        return QStringLiteral("speaker.slash.fill");
    }
    if (value < 0.34) {
        return QStringLiteral("speaker.wave.1.fill");
    }
    if (value < 0.67) {
        return QStringLiteral("speaker.wave.2.fill");
    }
    return QStringLiteral("speaker.wave.3.fill");
}

// Checked in the same order as shownOf; an activity that is none of the first five is taken as
// weather. An app's identity includes its symbol, so a new symbol from the same application counts
// as a new kind.
QString TransientViewModel::identityOf(const TransientActivity& activity) {
    if (const auto* level = activity.asLevel()) {
        return level->kind == TransientActivity::LevelKind::volume
                   ? QStringLiteral("level-volume")
                   : QStringLiteral("level-brightness");
    }
    if (activity.asCharging() != nullptr) {
        return QStringLiteral("charging");
    }
    if (const auto* alert = activity.asAlert()) {
        return QStringLiteral("alert-") + alert->symbol;
    }
    if (activity.asHeadphones() != nullptr) {
        return QStringLiteral("headphones");
    }
    if (const auto* app = activity.asApp()) {
        return QStringLiteral("app-") + app->appID + QLatin1Char('-') + app->symbol;
    }
    const auto* weather = activity.asWeather();
    return QStringLiteral("weather-") + WeatherAlert::rawValue(weather->alert.kind);
}

QString TransientViewModel::timingOf(const WeatherAlert& alert, const QDateTime& now,
                                     const QLocale& locale, const QTimeZone& zone) {
    QString timing = alert.when(now, locale, zone);
    // An absent or empty measure leaves the start alone, with no separator.
    if (alert.measure && !alert.measure->isEmpty()) {
        timing += QStringLiteral(" \u00b7 ") + *alert.measure;
    }
    return timing;
}

TransientViewModel::Shown TransientViewModel::shownOf(const TransientActivity& activity) const {
    Shown shown;
    shown.identity = identityOf(activity);
    if (const auto* level = activity.asLevel()) {
        shown.kind = Kind::Level;
        shown.symbol = levelSymbol(level->kind, level->value, level->muted);
        shown.hasLevel = true;
        // A muted level draws an empty bar and "Off" whatever value it carries.
        shown.level = level->muted ? 0 : level->value;
        shown.text = level->muted ? QStringLiteral("Off") : StatFormat::percent(level->value);
        shown.textColor = white(0.85);
    } else if (const auto* charging = activity.asCharging()) {
        shown.kind = Kind::Charging;
        shown.symbol = QStringLiteral("bolt.fill");
        shown.symbolColor = StatColor::memory();
        shown.hasLevel = true;
        shown.level = charging->level;
        shown.levelColor = StatColor::memory();
        shown.text = StatFormat::percent(charging->level);
        shown.textColor = StatColor::memory();
    } else if (const auto* alert = activity.asAlert()) {
        shown.kind = Kind::Alert;
        shown.symbol = alert->symbol;
        shown.symbolColor = severityColor(alert->severity);
        shown.text = alert->text;
        shown.textColor = severityColor(alert->severity);
    } else if (const auto* headphones = activity.asHeadphones()) {
        const HeadphoneBattery& battery = headphones->battery;
        shown.kind = Kind::Headphones;
        // A case-insensitive substring match on the device's name picks the symbol, so "My AirPods
        // Pro" gets "airpods".
        shown.symbol = battery.name.contains(QStringLiteral("airpods"), Qt::CaseInsensitive)
                           ? QStringLiteral("airpods")
                           : QStringLiteral("headphones");
        shown.text = battery.summary();
        const std::optional<int> lowest = battery.lowest();
        // Red at 20% or below on the lowest part reported; with no reading the text stays in the
        // memory colour.
        shown.textColor = lowest && *lowest <= 20 ? StatColor::bad() : StatColor::memory();
    } else if (const auto* app = activity.asApp()) {
        shown.kind = Kind::App;
        shown.appID = app->appID;
        // The icon check runs on every update, so an icon that becomes available is picked up at
        // the next set.
        if (!env_.hasIcon || env_.hasIcon(app->appID)) {
            shown.iconID = app->appID;
        }
        shown.textSymbol = app->symbol;
        shown.text = app->text;
        shown.textColor = toneColor(app->tone);
    } else if (const auto* weather = activity.asWeather()) {
        const WeatherAlert& alert = weather->alert;
        shown.kind = Kind::Weather;
        shown.symbol = WeatherAlert::symbol(alert.kind);
        shown.title = WeatherAlert::title(alert.kind);
        shown.advice = WeatherAlert::advice(alert.kind);
        shown.start = alert.start;
        shown.measure = alert.measure.value_or(QString());
        shown.place = alert.place.value_or(QString());
        shown.weatherKind = toQml(alert.kind);
        const Clock::Date now = env_.clock.date();
        shown.timing = timingOf(alert, dateTimeOf(now), env_.locale, env_.timeZone);
        // Taken from the same clock reading as the timing text; set swaps in the previous origin
        // when the identity is unchanged.
        shown.sceneOrigin = secondsSinceReference(now);
    }
    return shown;
}

} // namespace orlet
