/*
 * Maps each weather alert kind to its stored key, title, advice and symbol through one constant
 * table indexed by the kind's numeric value, and words an alert's start for its card. A
 * compile-time check ties the table's row positions to the kinds' values. The returned strings
 * wrap the table's static literals rather than copying them.
 */
#include "Platform/WeatherAlert.h"

#include "Platform/TimeText.h"

namespace orlet {

namespace {

struct KindTexts {
    QStringView raw;
    QStringView title;
    QStringView advice;
    QStringView symbol;
};

// One row per kind, in declaration order, so a kind indexes its own row.
constexpr std::array<KindTexts, WeatherAlert::allKinds.size()> kindTexts{{
    {u"hail", u"Thunderstorm with hail", u"Stay indoors and away from windows", u"cloud.hail.fill"},
    {u"thunderstorm", u"Thunderstorm", u"Stay indoors and away from windows",
     u"cloud.bolt.rain.fill"},
    {u"freezingRain", u"Freezing rain", u"Roads and paths may be icy", u"cloud.sleet.fill"},
    {u"wind", u"Damaging winds", u"Secure loose objects outside", u"wind"},
    {u"heavySnow", u"Heavy snow", u"Travel may be difficult", u"cloud.snow.fill"},
    {u"heavyRain", u"Heavy rain", u"Watch out for flooding", u"cloud.heavyrain.fill"},
    {u"heat", u"Extreme heat", u"Drink water, avoid the midday sun",
     u"sun.max.trianglebadge.exclamationmark.fill"},
    {u"cold", u"Extreme cold", u"Dress warmly, limit time outside", u"thermometer.snowflake"},
}};

// Holds only if the i-th entry of allKinds has the value i. The rows are written in allKinds
// order, so each kind's value is then also its row index.
constexpr bool rowsFollowDeclarationOrder() {
    for (std::size_t i = 0; i < WeatherAlert::allKinds.size(); ++i) {
        // For example, if cold were moved ahead of heat in the enumeration, entry 6 of allKinds
        // would have the value 7 and the build would fail.
        if (static_cast<std::size_t>(WeatherAlert::allKinds[i]) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFollowDeclarationOrder());

// No bounds check; every Kind value falls within the array because the array has allKinds.size()
// rows.
const KindTexts& textsOf(WeatherAlert::Kind kind) {
    return kindTexts[static_cast<std::size_t>(kind)];
}

constexpr qint64 nowSlack = 1200; // a hazard this close is already here

// The rows are literals, so the strings share their static data instead of copying it.
QString fromLiteral(QStringView text) {
    // The data outlives every returned string because it is a static literal in the table.
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

QString WeatherAlert::rawValue(Kind kind) {
    return fromLiteral(textsOf(kind).raw);
}

// A linear scan over the eight keys. A differently cased or unknown string returns nullopt.
std::optional<WeatherAlert::Kind> WeatherAlert::kindFromRaw(QStringView raw) {
    for (const Kind kind : allKinds) {
        if (textsOf(kind).raw == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

QString WeatherAlert::title(Kind kind) {
    return fromLiteral(textsOf(kind).title);
}

QString WeatherAlert::advice(Kind kind) {
    return fromLiteral(textsOf(kind).advice);
}

QString WeatherAlert::symbol(Kind kind) {
    return fromLiteral(textsOf(kind).symbol);
}

QString WeatherAlert::when(const QDateTime& now, const QLocale& locale,
                           const QTimeZone& zone) const {
    // Counts in seconds. A start already past gives a negative difference and reads "Now", as does
    // one at most 1200 seconds ahead.
    if (start.toSecsSinceEpoch() - now.toSecsSinceEpoch() <= nowSlack) {
        return QStringLiteral("Now");
    }
    const QDateTime local = start.toTimeZone(zone);
    const QString time = TimeText::shortTime(local.time(), locale);
    // Compares calendar dates in `zone`. For example, with now at 22:00 and a start at 01:00 the
    // next day, the dates differ and the result ends in " tomorrow".
    if (local.date() == now.toTimeZone(zone).date()) {
        return QStringLiteral("Around ") + time;
    }
    // Any date other than today's in `zone` is worded this way.
    return QStringLiteral("Around ") + time + QStringLiteral(" tomorrow");
}

} // namespace orlet
