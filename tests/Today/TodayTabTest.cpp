// The today tab on the real calendar service (over a fake store) and the real focus timer,
// offscreen on the manual clock.
#include "QtTestSupport.h"
#include "Style/StatColor.h"
#include "TodayTabScene.h"
#include "ViewHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::at;
using Agenda = TodayViewModel::Agenda;
using TimerFace = TodayViewModel::TimerFace;

TEST(TodayRelativeText, CountsWholeMinutesToTheStartAndSaysNowWhileItRuns) {
    const Clock::Date now = at("2026-01-12 09:00");
    // Before the start the text counts whole minutes, dropping part minutes but never going below
    // 1: 45 s and 500 ms read 1 min, and 5 min 59 s reads 5. From 60 minutes on it splits into
    // hours and minutes, so 125 min 30 s gives 2h 5m. From the start up to, but not at, the end it
    // reads now.
    const struct {
        Clock::Duration untilStart;
        Clock::Duration length;
        const char* text;
    } cases[] = {
        {45s, 30min, "in 1 min"},
        {500ms, 30min, "in 1 min"},
        {5min + 59s, 30min, "in 5 min"},
        {59min, 30min, "in 59 min"},
        {59min + 59s, 30min, "in 59 min"},
        {60min, 30min, "in 1h 0m"},
        {61min, 30min, "in 1h 1m"},
        {125min + 30s, 30min, "in 2h 5m"},
        {0s, 30min, "now"},
        {-29min - 59s, 30min, "now"},
        // Its end passed before the service dropped it: it no longer lies ahead.
        {-30min, 30min, "ended"},
        {-2h, 30min, "ended"},
    };
    for (const auto& c : cases) {
        // Each case is placed relative to the same fixed now, converted to Date's own duration
        // type.
        const Clock::Date start =
            now + std::chrono::duration_cast<Clock::Date::duration>(c.untilStart);
        const Clock::Date end = start + std::chrono::duration_cast<Clock::Date::duration>(c.length);
        EXPECT_EQ(TodayViewModel::relative(start, end, now), QString::fromUtf8(c.text))
            << c.text << " at "
            << std::chrono::duration_cast<std::chrono::seconds>(c.untilStart).count();
    }
}

TEST(TodayTimesLine, GivesTheTimesInTheLocalesShortFormInTheZone) {
    Meeting standup{"s", "Standup", at("2026-01-12 09:05"), at("2026-01-12 09:30"), Qt::red, {}};
    const Clock::Date now = at("2026-01-12 09:00");
    // The German locale's short form is 24-hour with a leading zero, and the relative text follows
    // after a middle dot.
    EXPECT_EQ(TodayViewModel::timesLine(standup, now, QLocale(QLocale::German, QLocale::Germany),
                                        test::berlin()),
              QStringLiteral("09:05–09:30 · in 5 min"));
    const QString american = TodayViewModel::timesLine(
        standup, now, QLocale(QLocale::English, QLocale::UnitedStates), test::berlin());
    EXPECT_TRUE(american.startsWith(QStringLiteral("9:05"))) << american.toStdString();
    EXPECT_TRUE(american.contains(QStringLiteral("AM"))) << american.toStdString();
    // The same moment in New York is six hours earlier.
    EXPECT_TRUE(TodayViewModel::timesLine(standup, now, QLocale(QLocale::German, QLocale::Germany),
                                          QTimeZone("America/New_York"))
                    .startsWith(QStringLiteral("03:05–03:30")));
}

// Each accessible name is Start, the preset's minutes, its label, then timer; the expected list
// also fixes the order of the presets.
TEST(TodayPresets, EachPresetIsNamedForScreenReaders) {
    QStringList names;
    for (const FocusTimer::Preset& preset : FocusTimer::presets()) {
        names << TodayViewModel::presetName(preset);
    }
    EXPECT_EQ(names,
              QStringList({"Start 5 minute Break timer", "Start 15 minute Timer timer",
                           "Start 25 minute Focus timer", "Start 50 minute Deep work timer"}));
}

// The tab on screen over the scene.
class TodayTab : public testing::Test {
protected:
    explicit TodayTab(CalendarStore::Access access = CalendarStore::Access::readable)
        : scene_(access) {}

    // Loads TodayView at 532 × 142 with the scene's model bound as today.
    QQuickItem* show() {
        return view_.load(QStringLiteral("Orlet.Today"), QStringLiteral("TodayView"),
                          scene_.properties(), QSizeF(532, 142));
    }
    bool shows(const QString& text) const { return view_.itemWithText(text) != nullptr; }

    // The shown control that screen readers know by `name`.
    QQuickItem* control(const QString& name) const {
        std::vector<QQuickItem*> items{view_.root()};
        // Indexes rather than iterates, since push_back may reallocate the vector while it is
        // being walked.
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (QQuickItem* child : items[i]->childItems()) {
                items.push_back(child);
            }
        }
        for (QQuickItem* item : items) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            if (accessible && accessible->role() == QAccessible::Button &&
                accessible->text(QAccessible::Name) == name && test::isShown(item)) {
                return item;
            }
        }
        return nullptr;
    }

    test::TodayTabScene scene_;
    test::ViewHarness view_;
};

TEST_F(TodayTab, MeetingsShowTheirTimesAndOnlyThoseWithALinkCanBeJoined) {
    // At 09:00 the Standup is running and the Review starts 61 minutes later; only the Standup has
    // a link, so exactly one Join shows.
    scene_.add("Standup", "2026-01-12 08:45", "2026-01-12 09:15", QColor(0x34, 0xc7, 0x59),
               "https://team.zoom.us/j/123");
    scene_.add("Review", "2026-01-12 10:01", "2026-01-12 11:00", QColor(0xff, 0x95, 0x00));
    ASSERT_TRUE(show());
    EXPECT_EQ(scene_.model().agenda(), Agenda::List);

    QQuickItem* running = view_.itemWithText(QStringLiteral("08:45–09:15 · now"));
    ASSERT_TRUE(running);
    // Colours pass through QML in eight bits a channel.
    EXPECT_EQ(running->property("color").value<QColor>().rgba(), StatColor::memory().rgba());
    // A later meeting's line is drawn in white at half opacity, not in its calendar colour.
    QQuickItem* later = view_.itemWithText(QStringLiteral("10:01–11:00 · in 1h 1m"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->property("color").value<QColor>().rgba(),
              QColor::fromRgbF(1, 1, 1, 0.5).rgba());

    EXPECT_EQ(view_.itemsWithText(QStringLiteral("Join")).size(), 1u);
    EXPECT_EQ(control(QStringLiteral("Join Review")), nullptr);
    QQuickItem* join = control(QStringLiteral("Join Standup"));
    ASSERT_TRUE(join);
    // The click hands the link to the scene's opener, which records it.
    view_.click(join);
    EXPECT_EQ(scene_.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://team.zoom.us/j/123"))});
    // Nothing may reach past the tab's bounds.
    EXPECT_TRUE(view_.itemsOutside().empty());
}

TEST_F(TodayTab, RelativeTimesFollowAMinuteBeatThatRunsOnlyWhileTheTabIsShown) {
    scene_.add("Review", "2026-01-12 09:05", "2026-01-12 09:30", Qt::blue);
    QQuickItem* tab = show();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(shows(QStringLiteral("09:05–09:30 · in 5 min")));
    // 09:01: four minutes to the start.
    scene_.clock.advance(1min);
    EXPECT_TRUE(shows(QStringLiteral("09:05–09:30 · in 4 min")));

    tab->setVisible(false);
    // Hidden, the model is not watched, so the minute beat stops.
    EXPECT_FALSE(scene_.model().isWatched());
    scene_.clock.advance(3min);
    tab->setVisible(true);
    // Shown again, it catches up at once; at the start it turns to "now".
    EXPECT_TRUE(shows(QStringLiteral("09:05–09:30 · in 1 min")));
    scene_.clock.advance(1min);
    EXPECT_TRUE(shows(QStringLiteral("09:05–09:30 · now")));
}

TEST_F(TodayTab, WithNothingLeftTodayItSaysSo) {
    ASSERT_TRUE(show());
    // An empty store leaves nothing for today, so the agenda is Nothing and shows a checkmark.
    EXPECT_EQ(scene_.model().agenda(), Agenda::Nothing);
    EXPECT_TRUE(shows(QStringLiteral("Nothing else today")));
    EXPECT_TRUE(view_.symbol(QStringLiteral("checkmark.circle")));
}

class TodayTabWithoutSources : public TodayTab {
protected:
    // A store with no access at all.
    TodayTabWithoutSources() : TodayTab(CalendarStore::Access::none) {}
};

TEST_F(TodayTabWithoutSources, ConnectCalendarOpensTheSettingsRatherThanAskingTheStore) {
    ASSERT_TRUE(show());
    EXPECT_EQ(scene_.model().agenda(), Agenda::Prompt);
    EXPECT_TRUE(
        shows(QStringLiteral("See your next meetings here, with a Join button for video calls.")));
    QQuickItem* connect = control(QStringLiteral("Connect Calendar"));
    ASSERT_TRUE(connect);
    // The button reaches the scene's settings callback; the store's own access request is never
    // called.
    view_.click(connect);
    EXPECT_EQ(scene_.settingsRequests, 1);
    EXPECT_EQ(scene_.store.accessRequests, 0);
}

class TodayTabAccessOff : public TodayTab {
protected:
    TodayTabAccessOff() : TodayTab(CalendarStore::Access::failed) {}
};

TEST_F(TodayTabAccessOff, ShowsWhyWithoutAButton) {
    // Access failed without a reason: the tab shows a bare statement and neither button.
    ASSERT_TRUE(show());
    EXPECT_TRUE(shows(QStringLiteral("Calendar access is off.")));
    EXPECT_EQ(control(QStringLiteral("Connect Calendar")), nullptr);
    EXPECT_EQ(control(QStringLiteral("Open Privacy Settings")), nullptr);
    EXPECT_FALSE(scene_.model().hasPromptButton());

    // A reason from the sources replaces the bare statement.
    scene_.store.problemText = QStringLiteral("work.ics: the server refused the password");
    scene_.store.afterRequest = CalendarStore::Access::failed;
    // Asking again fails with the source's problem text, which the tab then shows in place of the
    // statement.
    scene_.calendar.requestAccess();
    EXPECT_TRUE(shows(QStringLiteral("work.ics: the server refused the password")));
    EXPECT_FALSE(shows(QStringLiteral("Calendar access is off.")));
}

TEST_F(TodayTab, APresetStartsTheTimerAndPausingFreezesItsFace) {
    ASSERT_TRUE(show());
    // While idle, the face offers each preset's minutes and label.
    EXPECT_EQ(scene_.model().timerFace(), TimerFace::Presets);
    for (const char* text : {"5m", "Break", "15m", "25m", "Focus", "50m", "Deep work"}) {
        EXPECT_TRUE(shows(QString::fromUtf8(text))) << text;
    }
    QQuickItem* focus = control(QStringLiteral("Start 25 minute Focus timer"));
    ASSERT_TRUE(focus);
    // The click starts Focus: the face turns to Running with the label in capitals, 25:00 and a
    // pause glyph, and the preset labels go.
    view_.click(focus);
    EXPECT_EQ(scene_.timer.label(), "Focus");
    EXPECT_EQ(scene_.model().timerFace(), TimerFace::Running);
    EXPECT_TRUE(shows(QStringLiteral("FOCUS")));
    EXPECT_TRUE(shows(QStringLiteral("25:00")));
    EXPECT_TRUE(view_.symbol(QStringLiteral("pause.fill")));
    EXPECT_FALSE(shows(QStringLiteral("Break")));
    scene_.clock.advance(28s);
    // As in the wing, the tick for 24:32 lands just after 28 s, so 24:33 still shows.
    EXPECT_TRUE(shows(QStringLiteral("24:33")));

    view_.click(control(QStringLiteral("Pause timer")));
    EXPECT_EQ(scene_.model().timerFace(), TimerFace::Paused);
    // Paused, the face shows the exact remainder and keeps it while 30 s pass.
    EXPECT_TRUE(shows(QStringLiteral("24:32")));
    EXPECT_TRUE(view_.symbol(QStringLiteral("play.fill")));
    EXPECT_FALSE(view_.symbol(QStringLiteral("pause.fill")));
    scene_.clock.advance(30s);
    EXPECT_TRUE(shows(QStringLiteral("24:32")));

    view_.click(control(QStringLiteral("Add a minute")));
    // The added minute lifts the frozen 24:32 to 25:32.
    EXPECT_TRUE(shows(QStringLiteral("25:32")));
    view_.click(control(QStringLiteral("Resume timer")));
    EXPECT_EQ(scene_.model().timerFace(), TimerFace::Running);
    // 1010 ms passes the first tick after resuming.
    scene_.clock.advance(1010ms);
    EXPECT_TRUE(shows(QStringLiteral("25:31")));

    view_.click(control(QStringLiteral("Stop timer")));
    // Stopping brings back the preset buttons.
    EXPECT_EQ(scene_.model().timerFace(), TimerFace::Presets);
    EXPECT_TRUE(shows(QStringLiteral("Deep work")));
    // Nothing but a glyph's fraction-of-a-point overhang reaches past the tab.
    for (const QQuickItem* item : view_.itemsOutside()) {
        // The tab is 532 × 142, so each edge may be passed by less than a point.
        const QRectF rect = view_.rectOf(item);
        EXPECT_GT(rect.left(), -1) << item->metaObject()->className();
        EXPECT_LT(rect.right(), 533) << item->metaObject()->className();
        EXPECT_GT(rect.top(), -1) << item->metaObject()->className();
        EXPECT_LT(rect.bottom(), 143) << item->metaObject()->className();
    }
}

} // namespace
} // namespace orlet
