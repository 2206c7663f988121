// The calendar service over a fake store on a manual clock: which meetings are listed, when
// it wakes, and the reminders it pops.
#include "Today/CalendarService.h"

#include "ModelEvents.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TestNames.h"
#include "TodayFakes.h"
#include "TodayFixtures.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::at;
using test::berlinText;
using Access = CalendarService::Access;
using test::FakeStore;
using test::meeting;

// Fixture for the calendar service tests. The service reads the fake store and schedules its
// wake-ups on the manual clock, with the Berlin zone as the environment. The clock starts at
// 2026-01-12 08:00, and each test fills the store before calling start.
class Calendar : public testing::Test {
protected:
    // The date is set before any test starts the service, so its first read and its window are
    // taken from 08:00.
    Calendar() { clock_.setDate(at("2026-01-12 08:00")); }

    // The reminder hook is installed before service_.start(), so reminders raised during start
    // itself are recorded. Each reminder is stored as the clock's Berlin time followed by its
    // text, and it must be a warning alert from "calendar".
    void start() {
        service_.showTransient = [this](const TransientActivity& activity) {
            reminders_.push_back(berlinText(clock_.date()).toStdString() + " " +
                                 activity.asAlert()->text.toStdString());
            EXPECT_EQ(activity,
                      TransientActivity::alert(QStringLiteral("calendar"), activity.asAlert()->text,
                                               TransientActivity::Severity::warning));
        };
        service_.start();
    }

    // Lets the wall clock run to `time`, waking the service on the way.
    void runUntil(const char* time) { clock_.advance(at(time) - clock_.date()); }

    // Returns the listed meetings' titles in the service's own order.
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const CalendarService::Meeting& meeting : service_.upcoming()) {
            result.push_back(meeting.title.toStdString());
        }
        return result;
    }

    // Declared before the service, so it and the store exist when the service takes them in its
    // constructor.
    ManualClock clock_;
    FakeStore store_;
    CalendarService service_{CalendarService::Environment{clock_, store_, test::berlin()}};
    // Holds entries like "2026-01-12 09:55 In 5 min" in the order the reminders popped.
    std::vector<std::string> reminders_;
};

// The store's order is shuffled. The list is sorted by start and cut to three. "a" stays while it
// runs until 10:00, and its end lets "d" in.
TEST_F(Calendar, ListsTheEarliestThreeAndTheFourthOnceTheFirstEnds) {
    store_.list = {meeting("d", "2026-01-12 15:00", "2026-01-12 16:00"),
                   meeting("a", "2026-01-12 09:00", "2026-01-12 10:00"),
                   meeting("c", "2026-01-12 13:00", "2026-01-12 14:00"),
                   meeting("b", "2026-01-12 11:00", "2026-01-12 12:00")};
    start();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    runUntil("2026-01-12 09:59:59");
    // At 09:59:59 "a" has not ended yet, so the list is unchanged.
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"})) << "still running at 09:30";
    runUntil("2026-01-12 10:00");
    EXPECT_EQ(titles(), (std::vector<std::string>{"b", "c", "d"}));
}

// At 08:00 the window asked of the store runs from 07:00 to the coming midnight.
TEST_F(Calendar, AsksForTheLastHourUntilTheEndOfToday) {
    start();
    EXPECT_EQ(berlinText(store_.lastWindow.first), QStringLiteral("2026-01-12 07:00"));
    EXPECT_EQ(berlinText(store_.lastWindow.second), QStringLiteral("2026-01-13 00:00"));
}

// The id joins the uid with the start in seconds. A blank title becomes "Untitled" and the colour
// falls back to (0, 122, 255). The join URL is the second link in the notes, not the first.
TEST_F(Calendar, AMeetingBecomesAnIdWithItsStartAndDefaultsForWhatIsMissing) {
    CalendarEvent event = meeting("uid-1", "2026-01-12 09:00", "2026-01-12 10:00");
    event.title = QStringLiteral("  ");
    event.location = QStringLiteral("Room 2");
    event.notes = QStringLiteral("doc https://example.com/a then https://acme.zoom.us/j/9");
    store_.list = {event};
    start();
    ASSERT_EQ(service_.upcoming().size(), 1u);
    const CalendarService::Meeting& shown = service_.upcoming()[0];
    EXPECT_EQ(shown.id, QStringLiteral("uid-1") + CalendarService::secondsText(event.start));
    // Whole seconds get ".0" appended.
    EXPECT_EQ(CalendarService::secondsText(Clock::Date(std::chrono::seconds(1733760000))),
              QStringLiteral("1733760000.0"));
    // 500 milliseconds show as ".5".
    EXPECT_EQ(CalendarService::secondsText(Clock::Date(std::chrono::milliseconds(1733760000500))),
              QStringLiteral("1733760000.5"));
    EXPECT_EQ(shown.title, QStringLiteral("Untitled"));
    EXPECT_EQ(shown.color, QColor(0, 122, 255));
    EXPECT_EQ(shown.joinURL, QUrl(QStringLiteral("https://acme.zoom.us/j/9")));
}

// A declined meeting, an all-day event and a meeting that ended at 07:50, before the 08:00 clock,
// are all dropped. Only "kept" is listed.
TEST_F(Calendar, DeclinedAllDayAndFinishedEventsNeverShow) {
    CalendarEvent declined = meeting("declined", "2026-01-12 09:00", "2026-01-12 10:00");
    declined.declined = true;
    CalendarEvent allDay = meeting("all day", "2026-01-12 00:00", "2026-01-13 00:00");
    allDay.allDay = true;
    store_.list = {declined, allDay, meeting("over", "2026-01-12 07:10", "2026-01-12 07:50"),
                   meeting("kept", "2026-01-12 11:00", "2026-01-12 11:30")};
    start();
    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});
}

// The reminder wake-up is five minutes before the 10:00 start. After it fires, the next wake-up is
// the meeting's end.
TEST_F(Calendar, RemindsFiveMinutesAheadOnceAndWakesForTheEnd) {
    store_.list = {meeting("standup", "2026-01-12 10:00", "2026-01-12 10:15")};
    start();
    EXPECT_EQ(berlinText(*service_.nextWakeUp()), QStringLiteral("2026-01-12 09:55"));
    runUntil("2026-01-12 09:54:59");
    EXPECT_TRUE(reminders_.empty());
    runUntil("2026-01-12 09:55");
    EXPECT_EQ(reminders_, std::vector<std::string>{"2026-01-12 09:55 In 5 min"});
    EXPECT_EQ(berlinText(*service_.nextWakeUp()), QStringLiteral("2026-01-12 10:15"));
    // A store change reloads the meetings, but the reminder already given is not repeated.
    store_.change();
    runUntil("2026-01-12 10:14");
    EXPECT_EQ(reminders_.size(), 1u) << "a reload does not remind again";
    runUntil("2026-01-12 10:15");
    EXPECT_TRUE(service_.upcoming().empty());
    // With nothing left, the service wakes at the next midnight.
    EXPECT_EQ(berlinText(*service_.nextWakeUp()), QStringLiteral("2026-01-13 00:00"));
    // The exact wake-up is one second past midnight; berlinText shows only the minute.
    EXPECT_EQ(*service_.nextWakeUp(), at("2026-01-13 00:00:01"));
}

// One meeting at 10:00 entering the list at a given time, with the reminders expected at once and
// by 11:00.
struct LateCase {
    const char* sentence;
    // When the meeting at 10:00 enters the list.
    const char* added;
    std::vector<std::string> atOnce;
    std::vector<std::string> byTheEnd;
};

class EnteringLate : public Calendar, public testing::WithParamInterface<LateCase> {};

// Starts on an empty store, then adds the meeting at the case's time. advance(0s) runs any wake-up
// due now without moving the clock.
TEST_P(EnteringLate, IsRemindedAtOnceWithTheMinutesLeft) {
    start();
    runUntil(GetParam().added);
    store_.list = {meeting("review", "2026-01-12 10:00", "2026-01-12 11:00")};
    store_.change();
    clock_.advance(0s);
    EXPECT_EQ(reminders_, GetParam().atOnce);
    runUntil("2026-01-12 11:00");
    // Running on to the end must not add a second reminder for the same meeting.
    EXPECT_EQ(reminders_, GetParam().byTheEnd) << "each meeting once";
}

// Within five minutes the reminder reads "In N min" at once. Under a minute ahead, or up to a
// minute after the start, it reads "Starting". Times are recorded to the minute, so 09:59:40 shows
// as 09:59. From 10:01:01 there is no reminder, and ten minutes ahead waits for the usual 09:55.
INSTANTIATE_TEST_SUITE_P(
    Calendar, EnteringLate,
    testing::ValuesIn(std::vector<LateCase>{
        {"three minutes ahead",
         "2026-01-12 09:57",
         {"2026-01-12 09:57 In 3 min"},
         {"2026-01-12 09:57 In 3 min"}},
        {"twenty seconds ahead reads Starting",
         "2026-01-12 09:59:40",
         {"2026-01-12 09:59 Starting"},
         {"2026-01-12 09:59 Starting"}},
        {"just started still reads Starting",
         "2026-01-12 10:00:30",
         {"2026-01-12 10:00 Starting"},
         {"2026-01-12 10:00 Starting"}},
        {"more than a minute after the start is not reminded", "2026-01-12 10:01:01", {}, {}},
        {"ten minutes ahead waits for five before",
         "2026-01-12 09:50",
         {},
         {"2026-01-12 09:55 In 5 min"}},
    }),
    test::SentenceName());

TEST_F(Calendar, TheProgramStartingThreeMinutesBeforeAMeetingRemindsAtOnce) {
    // The date is set before start, so the service's first read already finds the meeting three
    // minutes ahead.
    clock_.setDate(at("2026-01-12 09:57"));
    store_.list = {meeting("review", "2026-01-12 10:00", "2026-01-12 11:00")};
    start();
    clock_.advance(0s);
    EXPECT_EQ(reminders_, std::vector<std::string>{"2026-01-12 09:57 In 3 min"});
}

// The reminder wake-up is armed at 09:50 for five minutes later. setDate then moves the wall clock
// to 09:56, so the advance brings it to 10:01, past the start, when the wake-up fires. No reminder
// pops, yet the meeting, which runs to 10:30, stays listed.
TEST_F(Calendar, AReminderMoreThanAMinuteLateIsSkipped) {
    store_.list = {meeting("standup", "2026-01-12 10:00", "2026-01-12 10:30")};
    clock_.setDate(at("2026-01-12 09:50"));
    start();
    // The machine slept through the wake-up: the wall clock is past the start when it fires.
    clock_.setDate(at("2026-01-12 09:56"));
    clock_.advance(5min);
    EXPECT_TRUE(reminders_.empty());
    EXPECT_EQ(service_.upcoming().size(), 1u);
}

// "sync" is reminded at 09:55, then moved to 10:30 at 09:56. It is reminded again five minutes
// before its new start.
TEST_F(Calendar, AMovedMeetingIsRemindedAgain) {
    store_.list = {meeting("sync", "2026-01-12 10:00", "2026-01-12 10:30")};
    start();
    runUntil("2026-01-12 09:56");
    store_.list = {meeting("sync", "2026-01-12 10:30", "2026-01-12 11:00")};
    store_.change();
    runUntil("2026-01-12 10:25");
    EXPECT_EQ(reminders_,
              (std::vector<std::string>{"2026-01-12 09:55 In 5 min", "2026-01-12 10:25 In 5 min"}));
}

// On 2026-10-25 the Berlin day has 25 hours, yet the wake-up stays at one second past the calendar
// midnight. No store query happens before it, and exactly one happens at it. That query's window
// ends at the following midnight.
TEST_F(Calendar, MidnightWakeUpFollowsTheCalendarDayOnAClockChange) {
    // The clocks go back on 2026-10-25: that day has 25 hours.
    clock_.setDate(at("2026-10-25 12:00"));
    start();
    EXPECT_EQ(*service_.nextWakeUp(), at("2026-10-26 00:00:01"));
    const int queries = store_.queries;
    runUntil("2026-10-25 23:59");
    EXPECT_EQ(store_.queries, queries) << "no wake-ups in the extra hour";
    runUntil("2026-10-26 00:00:01");
    EXPECT_EQ(store_.queries, queries + 1);
    EXPECT_EQ(berlinText(store_.lastWindow.second), QStringLiteral("2026-10-27 00:00"));
}

// Maps a store access state to the service's access and to the number of meetings listed.
struct AccessCase {
    const char* sentence;
    CalendarStore::Access store;
    Access expected;
    std::size_t meetings;
};

class AccessOfTheStore : public Calendar, public testing::WithParamInterface<AccessCase> {};

// The store's problem text is passed through in every case. A wake-up is scheduled, and one entry
// is pending on the clock, only when a meeting is listed.
TEST_P(AccessOfTheStore, DecidesWhetherMeetingsAreListed) {
    store_.state = GetParam().store;
    store_.problemText = QStringLiteral("Couldn't read “work.ics”: the file is missing");
    store_.list = {meeting("a", "2026-01-12 09:00", "2026-01-12 10:00")};
    start();
    EXPECT_EQ(service_.access(), GetParam().expected);
    EXPECT_EQ(service_.upcoming().size(), GetParam().meetings);
    EXPECT_EQ(service_.problem(), store_.problemText);
    EXPECT_EQ(service_.nextWakeUp().has_value(), GetParam().meetings > 0);
    EXPECT_EQ(clock_.pendingCount(), GetParam().meetings > 0 ? 1u : 0u);
}

// "none" is not determined, "readable" is granted and "failed" is denied. Only granted lists the
// meeting.
INSTANTIATE_TEST_SUITE_P(
    Calendar, AccessOfTheStore,
    testing::ValuesIn(std::vector<AccessCase>{
        {"no calendars set up is not determined", CalendarStore::Access::none,
         Access::notDetermined, 0},
        {"readable calendars are granted", CalendarStore::Access::readable, Access::granted, 1},
        {"calendars that all fail are denied", CalendarStore::Access::failed, Access::denied, 0},
    }),
    test::SentenceName());

// The connection is made after start, so only the change caused by requestAccess is counted. One
// request reaches the store, access turns granted with a single signal, and the meeting is listed.
TEST_F(Calendar, AskingAgainReadsTheCalendarsAndListsTheirMeetings) {
    store_.state = CalendarStore::Access::none;
    store_.list = {meeting("a", "2026-01-12 09:00", "2026-01-12 10:00")};
    start();
    int accessSignals = 0;
    QObject::connect(&service_, &CalendarService::accessChanged, [&] { ++accessSignals; });
    service_.requestAccess();
    EXPECT_EQ(store_.accessRequests, 1);
    EXPECT_EQ(service_.access(), Access::granted);
    EXPECT_EQ(accessSignals, 1);
    EXPECT_EQ(titles(), std::vector<std::string>{"a"});
}

// What the views bind to: a day, step by step.
TEST_F(Calendar, PropertiesAndMeetingRowsChangeExactlyWithTheCalendar) {
    // PropertyWatch records which properties signalled, and ModelEvents records the row inserts,
    // removes and changes of the meeting list. Both are taken after every step.
    store_.list = {meeting("d", "2026-01-12 15:00", "2026-01-12 16:00"),
                   meeting("a", "2026-01-12 09:00", "2026-01-12 10:00"),
                   meeting("c", "2026-01-12 13:00", "2026-01-12 14:00"),
                   meeting("b", "2026-01-12 11:00", "2026-01-12 12:00")};
    test::PropertyWatch watch(service_);
    test::ModelEvents rows(*service_.meetings());
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> changed;
        std::vector<std::string> rowEvents;
        const char* access;
    } steps[] = {
        {"the calendars are read", [&] { start(); }, {"access"}, {"insert 0-2"}, "Granted"},
        {"the first meeting ends",
         [&] { runUntil("2026-01-12 10:00"); },
         {},
         {"remove 0-0", "insert 2-2"},
         "Granted"},
        {"nothing changed in the files", [&] { service_.reload(); }, {}, {}, "Granted"},
        {"a meeting is renamed",
         [&] {
             // The store's order is d, a, c, b, so index 2 is "c". After "a" ended, "c" is row 1
             // of b, c, d, so only row 1 changes.
             store_.list[2].title = QStringLiteral("c, moved room");
             service_.reload();
         },
         {},
         {"change 1-1"},
         "Granted"},
        {"the calendars fail",
         [&] {
             store_.state = CalendarStore::Access::failed;
             store_.problemText = QStringLiteral("Couldn't read the calendars");
             // A failed store turns access to "Denied", changes the problem text and removes all
             // three rows.
             service_.reload();
         },
         {"access", "problem"},
         {"remove 0-2"},
         "Denied"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action();
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        EXPECT_EQ(rows.take(), step.rowEvents);
        EXPECT_EQ(test::qmlKey(service_.accessKind()), step.access);
        // After every step the model's row count must match the upcoming list.
        EXPECT_EQ(service_.meetings()->count(), static_cast<int>(service_.upcoming().size()));
    }
    // QML reads only enum keys that start with a capital, as in "Granted", so AccessKind must have
    // no lower-case keys.
    EXPECT_TRUE(test::lowerCaseKeys<CalendarService::AccessKind>().empty());
}

// Looks up each role by its name, the way the views bind to it.
TEST_F(Calendar, AMeetingRowHoldsWhatTheListShows) {
    CalendarEvent event = meeting("uid-1", "2026-01-12 09:00", "2026-01-12 10:00");
    event.url = QStringLiteral("https://acme.zoom.us/j/9");
    store_.list = {event, meeting("plain", "2026-01-12 11:00", "2026-01-12 12:00")};
    start();
    const MeetingListModel& model = *service_.meetings();
    const QHash<int, QByteArray> roles = model.roleNames();
    const auto value = [&](int row, const char* role) {
        return model.index(row).data(roles.key(role));
    };
    EXPECT_EQ(value(0, "title").toString(), QStringLiteral("uid-1"));
    // The start role carries the event's start as a QDateTime built from milliseconds since the
    // epoch.
    EXPECT_EQ(value(0, "start").toDateTime(),
              QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 event.start.time_since_epoch())
                                                 .count()));
    EXPECT_EQ(value(0, "color").value<QColor>(), QColor(0, 122, 255));
    // The join URL here comes from the event's url field.
    EXPECT_TRUE(value(0, "hasJoinURL").toBool());
    EXPECT_EQ(value(0, "joinURL").toUrl(), QUrl(QStringLiteral("https://acme.zoom.us/j/9")));
    // A meeting without any link has hasJoinURL false and an empty URL.
    EXPECT_FALSE(value(1, "hasJoinURL").toBool());
    EXPECT_TRUE(value(1, "joinURL").toUrl().isEmpty());
}

} // namespace
} // namespace orlet
