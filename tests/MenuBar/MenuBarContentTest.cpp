/*
 * Tests the menu bar menu by flattening its item tree into text lines and choosing entries by
 * their titles along a path, over a real notch coordinator and keep-awake service built on fakes
 * and a manual clock. The fixture owns every dependency and can rebuild the coordinator and menu
 * over the same stored defaults, so a setting chosen before restart() must come back from the
 * defaults file. Parameterised cases check the whole outline after a sequence of choices. A
 * derived fixture gives keep-awake a running-application list read from a fake process tree on
 * disk.
 */
#include "MenuBar/MenuBarContent.h"

#include "App/SettingsNotchPreferences.h"
#include "Awake/KeepAwake.h"
#include "Awake/RunningApplications.h"
#include "AwakeFakes.h"
#include "NoLoginItem.h"
#include "Notch/NotchCoordinator.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/ManualClock.h"
#include "Platform/ProcessInfo.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The menu over a coordinator of two fake displays and keep-awake over fakes, in New York.
class MenuBarContentTest : public testing::Test {
protected:
    MenuBarContentTest() {
        // Time zone and locale are set before the menu is built, so times format as 12-hour
        // English, which the expected "8:00 PM" needs.
        setenv("TZ", "America/New_York", 1);
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The third argument marks display 1 as the main display, which the coordinator's primary
        // notch follows.
        screens_.list = {test::fakeDisplay(1, {0, 0, 1440, 900}, true),
                         test::fakeDisplay(2, {1440, 100, 1280, 800}, false)};
        restart();
    }

    // A new coordinator and menu over the same stored defaults, as after a restart.
    void restart() {
        // The menu is dropped before the coordinator because it holds a reference to
        // *coordinator_; the new coordinator is built first and then handed to the new menu.
        menu_.reset();
        coordinator_.reset();
        coordinator_ = std::make_unique<NotchCoordinator>(
            NotchCoordinator::Environment{clock_,
                                          preferences_,
                                          store_,
                                          screens_,
                                          pointer_,
                                          [](NotchViewModel&, const DisplayInfo&) {
                                              // Each notch gets a fake surface with no surface
                                              // log, since these tests read only the menu and the
                                              // models.
                                              return std::make_unique<test::FakeSurface>();
                                          },
                                          {},
                                          {},
                                          {},
                                          nullptr,
                                          nullptr});
        // The two callbacks count Settings and Quit; the empty last member means no updater, so
        // this menu has no update entry.
        menu_ = std::make_unique<MenuBarContent>(MenuBarContent::Environment{
            *coordinator_, awake_, [this] { ++settingsOpened_; }, [this] { ++quits_; }, {}});
    }

    // The menu's items as one text line each, in the notation of the expected lists below: indents
    // for submenu entries, "> " before a submenu, check marks, "-" for a separator.
    QStringList lines() { return outline(menu_->items()); }
    // Paths name the titles without the outline's markers, as "Keep Awake While an App Runs"
    // without its indent and "> ".
    bool choose(const QStringList& path) { return trigger(menu_->items(), path); }
    NotchViewModel& notch(std::uint32_t id) { return coordinator_->controllers().at(id)->model(); }

    test::TemporaryDirectory directory_;
    ManualClock clock_; // 2026-01-01 00:00 UTC, 19:00 the evening before in New York
    // The defaults file sits in the test's temporary directory, declared first so it exists before
    // the store opens the file.
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    test::NoLoginItem loginItem_;
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    test::FakeScreens screens_;
    test::FakePointer pointer_;
    // Empty by default, so keep-awake sees no running applications until RunningAppsSubmenu fills
    // it.
    std::function<std::vector<RunningApp>()> runningApps_;
    // The lister lambda reads runningApps_ at call time, so a list set after construction is still
    // seen.
    KeepAwake awake_{{clock_, std::make_shared<test::FakePowerManagement>(),
                      std::make_shared<test::FakeProcessWatcher>(), [this] {
                          return runningApps_ ? runningApps_() : std::vector<RunningApp>{};
                      }}};
    // Declared last so they are destroyed first, while the clock, store, screens and keep-awake
    // they refer to still exist.
    std::unique_ptr<NotchCoordinator> coordinator_;
    std::unique_ptr<MenuBarContent> menu_;
    int settingsOpened_ = 0;
    int quits_ = 0;
};

// The four ways to turn keep-awake on, indented as the Keep Awake submenu's entries and listed
// after any On lines; the last opens its own submenu.
const QStringList startEntries{
    "  Keep Awake Until I Turn It Off",
    "  Keep Awake for 1 Hour",
    "  Keep Awake for 3 Hours",
    "  > Keep Awake While an App Runs",
};
// The entries after the submenu: the demo toggle off and show-on-all-displays on by default, then
// a separator and the two commands with their shortcuts.
const QStringList tail{
    "[ ] Demo Live Activity", "[x] Show on All Displays", "-",
    "Settings…\tCtrl+,",      "Quit Orlet\tCtrl+Q",
};

struct OutlineCase {
    const char* sentence;
    std::vector<QStringList> choices; ///< paths chosen in the menu, in order, before reading it
    QStringList keepAwake;            ///< the submenu's title line and its "On" lines
};

class MenuBarOutline : public MenuBarContentTest,
                       public testing::WithParamInterface<OutlineCase> {};

TEST_P(MenuBarOutline, ListsTheEntriesInOrderWithTheStatesOfTheMoment) {
    // Each path is chosen against the menu as it is after the previous choice, so a later path
    // must use the title the submenu has by then, "Keep Awake: On".
    for (const QStringList& path : GetParam().choices) {
        ASSERT_TRUE(choose(path)) << path.join(" > ").toStdString();
    }
    // Whatever the keep-awake state, the start entries and the tail follow unchanged; only the
    // submenu's title and its On lines differ.
    EXPECT_EQ(lines(), QStringList{"Toggle Notch"} + GetParam().keepAwake + startEntries + tail);
}

// In the hour case, "Until 8:00 PM" is the fixture clock's local 7:00 PM plus one hour; the later
// choice replaces the earlier mode, so only one On line is shown.
INSTANTIATE_TEST_SUITE_P(
    KeepAwake, MenuBarOutline,
    testing::Values(OutlineCase{"off: no On line and the plain title", {}, {"> Keep Awake"}},
                    OutlineCase{"on until turned off",
                                {{"Keep Awake", "Keep Awake Until I Turn It Off"}},
                                {"> Keep Awake: On", "  (disabled) On: Until turned off",
                                 "  Turn Off Keep Awake", "  -"}},
                    OutlineCase{"an hour replaces until turned off",
                                {{"Keep Awake", "Keep Awake Until I Turn It Off"},
                                 {"Keep Awake: On", "Keep Awake for 1 Hour"}},
                                {"> Keep Awake: On", "  (disabled) On: Until 8:00 PM",
                                 "  Turn Off Keep Awake", "  -"}},
                    OutlineCase{"turned off from inside the submenu",
                                {{"Keep Awake", "Keep Awake for 3 Hours"},
                                 {"Keep Awake: On", "Turn Off Keep Awake"}},
                                {"> Keep Awake"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(MenuBarContentTest, TheUpdateEntryIsThereOnlyWithAnUpdater) {
    int checks = 0;
    // Built beside menu_ over the same coordinator and keep-awake, with only its last callback
    // set, so it alone has the update entry.
    MenuBarContent withUpdater({*coordinator_, awake_, {}, [] {}, [&checks] { ++checks; }});
    const QStringList entries = outline(withUpdater.items());
    // The entry sits between the separator and Settings, so the three lines from the first
    // separator are checked.
    EXPECT_EQ(entries.mid(entries.indexOf("-"), 3),
              (QStringList{"-", "Check for Updates…", "Settings…\tCtrl+,"}));
    EXPECT_TRUE(trigger(withUpdater.items(), {"Check for Updates…"}));
    EXPECT_EQ(checks, 1);
    // The fixture's menu_, built with no updater, still lists no update entry.
    EXPECT_FALSE(lines().contains("Check for Updates…"));
}

TEST_F(MenuBarContentTest, ToggleNotchWithoutANotchDoesNothing) {
    // No notches exist until start(), so the toggle has nothing to open and must not create one.
    ASSERT_TRUE(coordinator_->controllers().empty());
    EXPECT_TRUE(choose({"Toggle Notch"}));
    EXPECT_TRUE(coordinator_->controllers().empty());
}

TEST_F(MenuBarContentTest, ToggleNotchOpensThenClosesThePrimaryNotchOnly) {
    coordinator_->start();
    // Only the primary notch, on display 1, opens.
    ASSERT_TRUE(choose({"Toggle Notch"}));
    EXPECT_TRUE(notch(1).isExpanded());
    EXPECT_FALSE(notch(2).isExpanded());

    // Opened from the menu with the pointer far away: it waits out its grace.
    pointer_.moveTo({700, 100});
    // 1.4 s with the pointer away, far longer than the 220 ms in which a hover-opened notch closes
    // in the coordinator tests, still leaves this one open.
    clock_.advance(1400ms);
    // A further move makes the coordinator look at the pointer again after the wait.
    pointer_.moveTo({710, 100});
    EXPECT_TRUE(notch(1).isExpanded());

    ASSERT_TRUE(choose({"Toggle Notch"}));
    // The second toggle closes it at once, without waiting on the pointer.
    EXPECT_FALSE(notch(1).isExpanded());
    EXPECT_FALSE(notch(2).isExpanded());
}

TEST_F(MenuBarContentTest, ShowOnAllDisplaysIsKeptAcrossARestart) {
    coordinator_->start();
    ASSERT_EQ(coordinator_->controllers().size(), 2u);
    // Turning the option off drops display 2's notch immediately.
    ASSERT_TRUE(choose({"Show on All Displays"}));
    EXPECT_EQ(coordinator_->controllers().size(), 1u);

    // The restarted coordinator reads the choice back from the defaults file, so the cleared check
    // mark and the single notch survive.
    restart();
    coordinator_->start();
    EXPECT_TRUE(lines().contains("[ ] Show on All Displays"));
    EXPECT_EQ(coordinator_->controllers().size(), 1u);
}

TEST_F(MenuBarContentTest, TheTogglesSettingsAndQuitReachTheirOwners) {
    int changes = 0;
    // Counts changed signals so the test can see that a toggle asks an open menu to rebuild.
    QObject::connect(menu_.get(), &MenuBarContent::changed, [&changes] { ++changes; });
    ASSERT_TRUE(choose({"Demo Live Activity"}));
    EXPECT_TRUE(coordinator_->demoLiveActivity());
    EXPECT_TRUE(lines().contains("[x] Demo Live Activity"));
    EXPECT_EQ(changes, 1) << "a menu on screen is told to rebuild";

    // The title is matched without the tab and shortcut shown in the outline.
    ASSERT_TRUE(choose({"Settings…"}));
    EXPECT_EQ(settingsOpened_, 1);
    EXPECT_EQ(quits_, 0);
    ASSERT_TRUE(choose({"Quit Orlet"}));
    EXPECT_EQ(quits_, 1);
}

// The running applications as the real lister finds them in a /proc tree of the test's own.
class RunningAppsSubmenu : public MenuBarContentTest {
protected:
    // Desktop entries supply each app's display name; a process is tied to one only through its
    // cgroup scope, as the expected "Text Editor" rather than the command name shows.
    RunningAppsSubmenu() {
        write(data_ / "applications" / "orlet.desktop",
              "[Desktop Entry]\nType=Application\nName=Orlet\n");
        write(data_ / "applications" / "org.gnome.TextEditor.desktop",
              "[Desktop Entry]\nType=Application\nName=Text Editor\n");
        // The app's own process, which list() is told to leave out.
        run(5000, "Orlet", "app-gnome-orlet-5000.scope");
        // Replaces the fixture's empty lister, so keep-awake reads the fake tree afresh each time
        // it asks.
        runningApps_ = [this] {
            return RunningApplications(processes_, entries_, proc_).list(orletPid);
        };
    }

    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(path) << text;
    }
    void run(pid_t pid, const std::string& command, const std::string& scope) {
        const fs::path dir = proc_ / std::to_string(pid);
        // A stat line of pid, command in parentheses, state and further fields, in the layout of
        // /proc/<pid>/stat.
        write(dir / "stat", std::to_string(pid) + " (" + command + ") S 900 1 1 0 -1 0 0 0 0 0\n");
        // A cgroup v2 line whose path ends in the given scope name.
        write(dir / "cgroup",
              "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + scope + "\n");
    }
    QStringList submenu() {
        const QStringList all = lines();
        // indexOf gives -1 when the title is missing, so start becomes 0 and the loop stops at the
        // unindented first line, returning an empty list.
        const qsizetype start = all.indexOf("  > Keep Awake While an App Runs") + 1;
        QStringList apps;
        // Entries of the nested submenu carry four spaces of indent; the first shallower line ends
        // it.
        for (qsizetype i = start; i < all.size() && all[i].startsWith("    "); ++i) {
            apps << all[i].trimmed();
        }
        return apps;
    }

    static constexpr pid_t orletPid = 5000;
    fs::path proc_ = directory_.path() / "proc";
    fs::path data_ = directory_.path() / "share";
    // Both readers point at the test's own trees instead of the system's.
    ProcessInfo processes_{proc_};
    DesktopEntries entries_{{data_}};
};

TEST_F(RunningAppsSubmenu, IsEmptyWhenOnlyOrletRuns) {
    // The only running process is the app's own, which is left out.
    EXPECT_EQ(submenu(), QStringList{});
}

TEST_F(RunningAppsSubmenu, ListsTheOtherApplicationsButNeverOrletAndWaitsForTheChosenOne) {
    run(6000, "gnome-text-edit", "app-gnome-org.gnome.TextEditor-6000.scope");
    EXPECT_EQ(submenu(), QStringList{"Text Editor"});
    // Choosing an app switches keep-awake to waiting on that process id and name.
    ASSERT_TRUE(choose({"Keep Awake", "Keep Awake While an App Runs", "Text Editor"}));
    EXPECT_EQ(awake_.mode(), KeepAwake::Mode::whileRunning(6000, "Text Editor"));
    EXPECT_TRUE(lines().contains("  (disabled) On: While Text Editor runs"));
}

} // namespace
} // namespace orlet
