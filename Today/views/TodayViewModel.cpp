/*
 * Joins the calendar service, the focus timer and the appearance into the properties the today tab
 * binds to. Meeting rows are built here as finished text for one instant: refreshRows runs at
 * construction, on each change of the upcoming list and on each tick of the minute beat, which is
 * held only between appeared and disappeared. Timer properties are read from the timer on each
 * access and signalled on its changes; the timer invokables pass straight through to it.
 */
#include "Today/views/TodayViewModel.h"

#include "Platform/Log.h"
#include "Platform/TimeText.h"
#include "Settings/Appearance.h"
#include "Style/StatColor.h"
#include "Style/views/Fonts.h"
#include "Today/CalendarService.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

namespace orlet {
namespace {

qint64 msecs(Clock::Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

// Converts in the given zone rather than in local time, so rows read in the zone the environment
// was built with.
QString shortTime(Clock::Date date, const QLocale& locale, const QTimeZone& zone) {
    return TimeText::shortTime(QDateTime::fromMSecsSinceEpoch(msecs(date), zone).time(), locale);
}

} // namespace

TodayViewModel::TodayViewModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), wing_(env_.timer, env_.clock),
      beat_(env_.clock, beatInterval) {
    connect(&env_.calendar, &CalendarService::accessChanged, this, &TodayViewModel::agendaChanged);
    connect(&env_.calendar, &CalendarService::problemChanged, this, &TodayViewModel::agendaChanged);
    // Rows are rebuilt before agendaChanged, so a view switching from the prompt or "Nothing" to
    // the list finds them filled.
    connect(&env_.calendar, &CalendarService::upcomingChanged, this, [this] {
        refreshRows();
        emit agendaChanged();
    });
    connect(&env_.appearance, &Appearance::accentChanged, this, &TodayViewModel::joinColorChanged);
    connect(&env_.timer, &FocusTimer::stateChanged, this, &TodayViewModel::timerChanged);
    connect(&env_.timer, &FocusTimer::labelChanged, this, &TodayViewModel::timerChanged);
    // Each beat rebuilds every row, so "in 5 min" becomes "in 4 min" without any change from the
    // calendar.
    connect(&beat_, &Ticker::ticked, this, &TodayViewModel::refreshRows);
    // Fills the rows at once, so they exist before the tab is first shown.
    refreshRows();
}

TodayViewModel::~TodayViewModel() {
    // Balances an appeared that had no matching disappeared, so the beat's hold is given back.
    if (watched_) {
        beat_.release();
    }
}

TodayViewModel::Agenda TodayViewModel::agenda() const {
    switch (env_.calendar.access()) {
    case CalendarService::Access::granted:
        // Only granted access shows meetings; every other access, unlisted values included, falls
        // through to the prompt.
        return env_.calendar.upcoming().empty() ? Agenda::Nothing : Agenda::List;
    case CalendarService::Access::notDetermined:
    case CalendarService::Access::denied:
        break;
    }
    return Agenda::Prompt;
}

QString TodayViewModel::promptText() const {
    switch (env_.calendar.access()) {
    case CalendarService::Access::granted:
        return {};
    case CalendarService::Access::notDetermined:
        return QStringLiteral("See your next meetings here, with a Join button for video calls.");
    case CalendarService::Access::denied:
        break;
    }
    // Why the calendars could not be read says more than that they were not.
    const QString problem = env_.calendar.problem();
    return problem.isEmpty() ? QStringLiteral("Calendar access is off.") : problem;
}

QString TodayViewModel::promptButton() const {
    return env_.calendar.access() == CalendarService::Access::notDetermined
               ? QStringLiteral("Connect Calendar")
               : QString();
}

QColor TodayViewModel::joinColor() const {
    QColor color = env_.appearance.accent();
    color.setAlphaF(0.9f);
    return color;
}

TodayViewModel::TimerFace TodayViewModel::timerFace() const {
    switch (env_.timer.stateKind()) {
    case FocusTimer::StateKind::Running:
        return TimerFace::Running;
    case FocusTimer::StateKind::Paused:
        return TimerFace::Paused;
    case FocusTimer::StateKind::Idle:
        break;
    }
    // Idle, and any unlisted state, shows the preset buttons.
    return TimerFace::Presets;
}

QString TodayViewModel::timerTitle() const {
    return env_.locale.toUpper(env_.timer.label());
}

QFont TodayViewModel::timerTitleFont() {
    QFont font = Fonts::system(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

QString TodayViewModel::toggleSymbol() const {
    // Running and idle both show pause; only a paused timer shows play.
    return timerFace() == TimerFace::Paused ? QStringLiteral("play.fill")
                                            : QStringLiteral("pause.fill");
}

QString TodayViewModel::toggleName() const {
    return timerFace() == TimerFace::Paused ? QStringLiteral("Resume timer")
                                            : QStringLiteral("Pause timer");
}

QVariantList TodayViewModel::presets() const {
    QVariantList list;
    for (const FocusTimer::Preset& preset : FocusTimer::presets()) {
        // Minutes become text with an "m" suffix: a 25 minute preset gives "25m".
        list.append(QVariantMap{
            {QStringLiteral("minutes"), QString::number(preset.minutes) + QLatin1Char('m')},
            {QStringLiteral("label"), preset.label},
            {QStringLiteral("name"), presetName(preset)},
        });
    }
    return list;
}

QString TodayViewModel::relative(Clock::Date start, Clock::Date end, Clock::Date now) {
    // The end is exclusive: at exactly the end time the meeting already reads "ended".
    if (start <= now && now < end) {
        return QStringLiteral("now");
    }
    if (end <= now) {
        // Gone from the list at the service's next wake-up; until then it must not read "in".
        return QStringLiteral("ended");
    }
    // Truncates toward zero: 4 min 50 s ahead gives 4, and 30 s ahead gives 0, which the floor
    // below shows as "in 1 min".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(start - now).count();
    // From 60 minutes on, hours are split out: 61 gives "in 1h 1m", 120 gives "in 2h 0m".
    if (minutes > 59) {
        return QStringLiteral("in %1h %2m").arg(minutes / 60).arg(minutes % 60);
    }
    return QStringLiteral("in %1 min").arg(std::max<qint64>(minutes, 1));
}

QString TodayViewModel::timesLine(const Meeting& meeting, Clock::Date now, const QLocale& locale,
                                  const QTimeZone& timeZone) {
    return shortTime(meeting.start, locale, timeZone) + QStringLiteral("–") +
           shortTime(meeting.end, locale, timeZone) + QStringLiteral(" · ") +
           relative(meeting.start, meeting.end, now);
}

MeetingRowsModel::Row TodayViewModel::rowOf(const Meeting& meeting, Clock::Date now,
                                            const QLocale& locale, const QTimeZone& timeZone) {
    // The same half-open test as relative, so the colour and the "now" text agree.
    const bool inProgress = meeting.start <= now && now < meeting.end;
    return {meeting.id,
            meeting.title,
            meeting.color,
            timesLine(meeting, now, locale, timeZone),
            inProgress ? StatColor::memory() : QColor::fromRgbF(1, 1, 1, 0.5),
            meeting.joinURL};
}

QString TodayViewModel::presetName(const FocusTimer::Preset& preset) {
    return QStringLiteral("Start %1 minute %2 timer").arg(preset.minutes).arg(preset.label);
}

void TodayViewModel::appeared() {
    // The flag keeps acquire and release paired when the view reports the same change twice.
    if (!watched_) {
        watched_ = true;
        beat_.acquire(); // its first tick brings the rows up to date
    }
}

void TodayViewModel::disappeared() {
    if (watched_) {
        watched_ = false;
        beat_.release();
    }
}

void TodayViewModel::connectCalendar() {
    if (env_.openCalendarSettings) {
        env_.openCalendarSettings();
    } else {
        qCInfo(logApp()) << "The calendar sources were asked for; no settings window is wired yet";
    }
}

void TodayViewModel::join(const QString& id) {
    for (const Meeting& meeting : env_.calendar.upcoming()) {
        // Looks the id up in the service's current list, not in the rows model, so a meeting gone
        // since the last refresh opens nothing; a missing link or a missing openUrl handler
        // likewise does nothing.
        if (meeting.id == id && meeting.joinURL && env_.openUrl) {
            env_.openUrl(*meeting.joinURL);
            return;
        }
    }
}

void TodayViewModel::startPreset(int index) {
    env_.timer.startPreset(index);
}

void TodayViewModel::toggleTimer() {
    // Anything not paused, the idle presets face included, is sent to pause.
    if (timerFace() == TimerFace::Paused) {
        env_.timer.resume();
    } else {
        env_.timer.pause();
    }
}

void TodayViewModel::addMinute() {
    env_.timer.addMinute();
}

void TodayViewModel::stopTimer() {
    env_.timer.stop();
}

void TodayViewModel::refreshRows() {
    // One instant for every row, so all relative times and colours are worked out for the same
    // minute.
    const Clock::Date now = env_.clock.date();
    std::vector<MeetingRowsModel::Row> rows;
    for (const Meeting& meeting : env_.calendar.upcoming()) {
        rows.push_back(rowOf(meeting, now, env_.locale, env_.timeZone));
    }
    rows_.setRows(std::move(rows));
}

} // namespace orlet
