/*
 * Keeps today's upcoming meetings from a calendar store and raises a reminder before each one.
 * start() reads access, subscribes to store changes and loads the list. Each reload filters and
 * sorts the events up to the next local midnight, publishes them to the meeting model when they
 * differ, and arms one timer for the nearest reminder, meeting end or day change. When that timer
 * fires it reminds and then reloads, and the reload arms the next timer.
 */
#include "Today/CalendarService.h"

#include "Platform/Log.h"
#include "Today/MeetingLink.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace orlet {

namespace {

using namespace std::chrono_literals;

Clock::Date dateOf(const QDateTime& time) {
    return Clock::Date(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

QDateTime qtDate(Clock::Date date, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
        zone);
}

} // namespace

CalendarService::CalendarService(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), meetings_(new MeetingListModel(this)) {}

CalendarService::~CalendarService() {
    // The store's callback captures this, so it is cleared before the service goes away; if
    // start() never ran, no callback was set.
    if (observing_) {
        env_.store.onChange = nullptr;
    }
}

CalendarService::AccessKind CalendarService::accessKind() const {
    switch (access_) {
    case Access::notDetermined:
        return AccessKind::NotDetermined;
    case Access::granted:
        return AccessKind::Granted;
    case Access::denied:
        return AccessKind::Denied;
    }
    return AccessKind::NotDetermined;
}

QColor CalendarService::defaultColor() {
    return QColor(0, 122, 255);
}

QString CalendarService::secondsText(Clock::Date date) {
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    // Holds the shortest round-trip text of the seconds; a conversion error leaves it empty.
    std::string text(buffer, error == std::errc() ? end : buffer);
    // Marks the value as fractional: 90 becomes "90.0", while 90.5 stays as it is.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return QString::fromStdString(text);
}

void CalendarService::start() {
    updateAccess();
    env_.store.onChange = [this] { reload(); };
    observing_ = true;
    reload();
}

void CalendarService::requestAccess() {
    env_.store.requestAccess([this] {
        updateAccess();
        reload();
    });
}

void CalendarService::updateAccess() {
    Access access = Access::notDetermined;
    switch (env_.store.access()) {
    case CalendarStore::Access::none:
        access = Access::notDetermined;
        break;
    case CalendarStore::Access::readable:
        access = Access::granted;
        break;
    case CalendarStore::Access::failed:
        access = Access::denied;
        break;
    }
    if (access != access_) {
        access_ = access;
        emit accessChanged();
    }
    if (const QString problem = env_.store.problem(); problem != problem_) {
        problem_ = problem;
        emit problemChanged();
    }
}

Clock::Date CalendarService::startOfTomorrow() const {
    // The next calendar day, not 24 hours on: days with a clock change are 23 or 25 hours long.
    const QDate today = qtDate(env_.clock.date(), env_.timeZone).date();
    return dateOf(QDateTime(today.addDays(1), QTime(0, 0), env_.timeZone));
}

double CalendarService::secondsUntil(Clock::Date date) const {
    return std::chrono::duration<double>(date - env_.clock.date()).count();
}

void CalendarService::reload() {
    // Calendars come and go with files and downloads, so their state is read on every load.
    updateAccess();
    std::vector<Meeting> meetings;
    if (access_ == Access::granted) {
        const Clock::Date now = env_.clock.date();
        // Fetches from an hour back so that meetings already under way are included, up to the
        // next local midnight.
        std::vector<CalendarEvent> events = env_.store.events(now - 1h, startOfTomorrow());
        std::erase_if(events, [now](const CalendarEvent& event) {
            return event.allDay || event.end <= now || event.declined;
        });
        std::stable_sort(
            events.begin(), events.end(),
            [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
        for (const CalendarEvent& event : events) {
            if (meetings.size() == maxMeetings) {
                break;
            }
            const QString title = event.title && !event.title->trimmed().isEmpty()
                                      ? *event.title
                                      : QStringLiteral("Untitled");
            meetings.push_back(Meeting{
                event.identifier + secondsText(event.start),
                title,
                event.start,
                event.end,
                event.color && event.color->isValid() ? *event.color : defaultColor(),
                MeetingLink::find({event.url, event.location, event.notes}),
            });
        }
    }
    // The rows are replaced and upcomingChanged is raised only when the list differs, so a store
    // change that leaves today's meetings the same causes no update in QML.
    if (meetings != upcoming_) {
        upcoming_ = std::move(meetings);
        meetings_->setRows(upcoming_);
        emit upcomingChanged();
    }
    if (access_ == Access::granted) {
        scheduleNextWakeUp();
    } else {
        // Without access no timer stays armed, and the next wake-up is cleared.
        scheduler_.cancel();
        nextWakeUp_.reset();
    }
}

void CalendarService::scheduleNextWakeUp() {
    scheduler_.cancel();
    const Clock::Date now = env_.clock.date();
    // With no meeting left, the timer wakes just after midnight to load the new day.
    Clock::Date next = startOfTomorrow() + 1s;
    bool dueNow = false;
    for (const Meeting& meeting : upcoming_) {
        // Example: at 10:00 a meeting from 10:10 to 10:40 reminds at 10:05, so next becomes 10:05
        // and the delay five minutes; after that firing, the next wake-up is the meeting's end at
        // 10:40.
        const Clock::Date remindAt = meeting.start - 300s;
        if (remindAt > now) {
            next = std::min(next, remindAt);
        } else if (!remindedIDs_.contains(meeting.id)) {
            // It came into the list inside its reminder window (a late start, an event just
            // added): the reminder is due now, not at the meeting's end.
            const double until = secondsUntil(meeting.start);
            dueNow = dueNow || (until > -60 && until <= reminderLead + 5);
        }
        if (meeting.end > now) {
            next = std::min(next, meeting.end);
        }
    }
    Clock::Duration delay =
        dueNow ? Clock::Duration::zero() : std::max<Clock::Duration>(next - now, 1s);
    nextWakeUp_ = now + std::chrono::duration_cast<Clock::Date::duration>(delay);
    scheduler_ = env_.clock.schedule(delay, [this] {
        // Cleared first, because the reload that follows arms a new timer and sets it again.
        nextWakeUp_.reset();
        remindIfDue();
        reload();
    });
}

void CalendarService::remindIfDue() {
    for (const Meeting& meeting : upcoming_) {
        if (remindedIDs_.contains(meeting.id)) {
            continue;
        }
        const double seconds = secondsUntil(meeting.start);
        // Reminds from reminderLead + 5 seconds before the start until one minute after it.
        if (seconds <= -60 || seconds > reminderLead + 5) {
            continue;
        }
        // Recorded before the alert is shown, so each id is reminded once, however many reloads
        // follow.
        remindedIDs_.insert(meeting.id);
        // Rounded to whole minutes: 290 s gives 5 and "In 5 min", while 20 s, or a start 30 s ago,
        // gives less than 1 and "Starting".
        const long minutes = std::lround(seconds / 60);
        const QString text =
            minutes >= 1 ? QStringLiteral("In %1 min").arg(minutes) : QStringLiteral("Starting");
        qCDebug(logApp()).noquote() << "Meeting reminder for" << meeting.title << ":" << text;
        // No alert is shown when showTransient is unset, and the id still counts as reminded.
        if (showTransient) {
            showTransient(TransientActivity::alert(QStringLiteral("calendar"), text,
                                                   TransientActivity::Severity::warning));
        }
    }
}

} // namespace orlet
