/*
 * Gallery states for the today tab. Each state builds a TodayTabScene with a given calendar access
 * and lets `prepare` add events, a problem text or a running timer. It then loads TodayView on the
 * scene's properties at the open notch's content size. The scene is moved into `keep` so the
 * objects the view binds to outlive the render function. The readable states differ in their
 * events and timer; the none and failed states differ only in access and problem text.
 */
#include "Gallery.h"
#include "TodayTabScene.h"

#include <chrono>
#include <memory>

namespace orlet::gallery {

namespace {

using namespace std::chrono_literals;
using Scene = test::TodayTabScene;
using Access = CalendarStore::Access;

// The open notch's content area.
const QSizeF tab(532, 142);

State todayTab(const char* state, Access access, std::function<void(Scene&)> prepare) {
    return {QStringLiteral("today-tab"), QString::fromUtf8(state), tab,
            [access, prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<Scene>(access);
                prepare(*scene);
                harness.load(QStringLiteral("Orlet.Today"), QStringLiteral("TodayView"),
                             scene->properties(), tab);
                keep.emplace_back(scene);
            }};
}

// Event colours passed to `add`, shared by several states below.
const QColor green(0x34, 0xc7, 0x59);
const QColor orange(0xff, 0x95, 0x00);
const QColor purple(0xaf, 0x52, 0xde);

} // namespace

std::vector<State> todayTabStates() {
    return {
        todayTab("meetings", Access::readable,
                 [](Scene& s) {
                     s.add("Design review", "2026-01-12 09:05", "2026-01-12 09:45", green,
                           "https://meet.google.com/abc-defg-hij");
                     s.add("Lunch with the platform team and the new hires from Lisbon",
                           "2026-01-12 12:00", "2026-01-12 13:00", orange);
                 }),
        todayTab("in-progress", Access::readable,
                 [](Scene& s) {
                     s.add("Standup", "2026-01-12 08:45", "2026-01-12 09:15", purple,
                           "https://team.zoom.us/j/123");
                     s.add("1:1 with Sam", "2026-01-12 10:01", "2026-01-12 10:30", green,
                           "https://team.zoom.us/j/456");
                     s.add("Planning", "2026-01-12 14:00", "2026-01-12 15:00", orange);
                 }),
        todayTab("nothing-else-today", Access::readable, [](Scene&) {}),
        todayTab("no-sources", Access::none, [](Scene&) {}),
        todayTab("access-off", Access::failed, [](Scene&) {}),
        todayTab("access-off-reason", Access::failed,
                 [](Scene& s) {
                     // A failed store with a problem text set, unlike the access-off state, which
                     // leaves the text at its default.
                     s.store.problemText =
                         QStringLiteral("work.ics could not be read: the server refused the "
                                        "password. Check the calendar's address in Settings.");
                 }),
        todayTab("timer-running", Access::readable,
                 [](Scene& s) {
                     s.add("Design review", "2026-01-12 09:05", "2026-01-12 09:45", green,
                           "https://meet.google.com/abc-defg-hij");
                     // The same preset and 61 s advance as the timer wing's running state, here
                     // next to an event.
                     s.timer.startPreset(2);
                     s.clock.advance(61s);
                 }),
        todayTab("timer-paused", Access::readable,
                 [](Scene& s) {
                     // Preset 3 with 28 s on the clock before the pause, and no events added in
                     // this state.
                     s.timer.startPreset(3);
                     s.clock.advance(28s);
                     s.timer.pause();
                 }),
    };
}

} // namespace orlet::gallery
