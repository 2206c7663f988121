/*
 * Tests AppSettings and AutostartLoginItem against real files in a temporary directory. The
 * Settings fixture writes a JSON defaults file and builds a DefaultsStore, driven by a
 * ManualClock, with an AppSettings over it and a FakeLoginItem. reload tears both down and
 * rebuilds them, so a test can check what was persisted. Parameterised suites cover how stored
 * values are read or fall back, hiding and reordering tabs and statistics, which property
 * assignments write and notify, and launch at login through the login item. The AutostartEntry
 * suites check the desktop entry file the autostart item writes, reads and removes, and the last
 * two tests check the tab model and the signals the views bind to.
 */
#include "Settings/AppSettings.h"

#include "FileWrites.h"
#include "ModelEvents.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Platform/QmlNotch.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "Settings/AutostartLoginItem.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using Stat = AppSettings::Stat;
using enum NotchTab;

// Goes through the path's narrow string form, so paths can be handed to the Qt-facing constructors
// and compared with QString error text.
QString qt(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Reads the whole file as bytes; for a missing file the stream fails, the iterator range is empty
// and the result is an empty string.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Missing parent folders are created first, so a test can place a file anywhere under the
// temporary directory; the temporary ofstream is closed and flushed at the end of the statement.
void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// QJsonDocument only parses an object or array at top level, so the text is wrapped in brackets
// and its single element is returned; this lets bare scalars such as "2.5" or "true" be compared
// with values read from the file.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Refuses with `refusal` when one is set; otherwise does as asked.
class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    // A refusal is returned as is and leaves `enabled` untouched, which is how the tests model a
    // change the system denied.
    std::optional<QString> setEnabled(bool value) override {
        if (refusal) {
            return refusal;
        }
        enabled = value;
        return std::nullopt;
    }

    // What isEnabled reports; tests preset it before load so settings start from a known login
    // state.
    bool enabled = false;
    std::optional<QString> refusal;
};

// Settings over a defaults file of the test's own.
class Settings : public testing::Test {
protected:
    // Settings loaded from a defaults file that holds `json`.
    AppSettings& load(const std::string& json = "{}") {
        // The file is overwritten rather than merged, so anything an earlier load wrote is
        // replaced by `json`.
        put(file(), json);
        return reload();
    }
    // Settings loaded again from what the last ones wrote.
    AppSettings& reload() {
        // Settings are dropped before the store because AppSettings is built over *store_ and must
        // not outlive it.
        settings_.reset();
        store_.reset(); // writes what is pending before the next store reads
        // Rebuilt store first, then settings over it and the same login item, so login state
        // survives a reload while everything else comes from the file.
        store_ = std::make_unique<DefaultsStore>(qt(file()), clock_);
        settings_ = std::make_unique<AppSettings>(*store_, loginItem_);
        return *settings_;
    }

    fs::path file() const { return directory_.path() / "defaults.json"; }
    // Shows only what is on disk now; values still waiting in the store are missing, which is why
    // tests flush or advance the clock before reading.
    QJsonObject stored() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(contentOf(file()))).object();
    }

    // Members are destroyed in reverse order: settings, then the store with its pending write,
    // then the clock and login item, and the temporary directory last, so the final write still
    // has a folder to land in.
    test::TemporaryDirectory directory_;
    FakeLoginItem loginItem_;
    // Passed to each store; tests advance it by DefaultsStore::writeInterval so that any write the
    // store holds back gets its chance to happen.
    ManualClock clock_;
    std::unique_ptr<DefaultsStore> store_;
    std::unique_ptr<AppSettings> settings_;
};

// One row of the loading table; `sentence` names the generated test and `expected` is compared
// with the property read by name.
struct LoadCase {
    const char* sentence;
    const char* json; ///< the whole defaults file
    const char* property;
    QVariant expected;
};

class Loading : public Settings, public testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, ReadsStoredValuesAndFallsBackOnMissingOrMistypedOnes) {
    const LoadCase& c = GetParam();
    // The value is read through the Qt property system by name, so each case checks exactly what a
    // view binding would see.
    EXPECT_EQ(load(c.json).property(c.property), c.expected);
}

// The order a fresh install reports, reused by cases whose stored order is rejected.
const QStringList everyTab{"media", "system", "shelf", "today", "weather", "activity"};

// Example: a stored order of weather, podcasts, media keeps weather and media, drops the unknown
// podcasts, and appends system, shelf, today and activity in their default order. A number
// anywhere in the list rejects the whole order. Hidden sets come back in tab order rather than
// stored order, which is why weather, podcasts, media yields media then weather.
INSTANTIATE_TEST_SUITE_P(
    Settings, Loading,
    testing::Values(
        LoadCase{"a fresh install has every tab in case order", "{}", "tabOrder", everyTab},
        LoadCase{"a stored order keeps its order skips unknown names and appends missing tabs",
                 R"({"tabs.order": ["weather", "podcasts", "media"]})", "tabOrder",
                 QStringList{"weather", "media", "system", "shelf", "today", "activity"}},
        LoadCase{"a tab stored twice in the order shows once",
                 R"({"tabs.order": ["shelf", "shelf"]})", "tabOrder",
                 QStringList{"shelf", "media", "system", "today", "weather", "activity"}},
        LoadCase{"an order list holding a number counts as no order",
                 R"({"tabs.order": ["weather", 3]})", "tabOrder", everyTab},
        LoadCase{"no tab is hidden on a fresh install", "{}", "hiddenTabs", QStringList()},
        LoadCase{"hidden tabs keep only names of tabs",
                 R"({"tabs.hidden": ["weather", "podcasts", "media"]})", "hiddenTabs",
                 QStringList{"media", "weather"}},
        LoadCase{"hidden stats keep only names of stats",
                 R"({"stats.hidden": ["battery", "fan", "cpu"]})", "hiddenStats",
                 QStringList{"cpu", "battery"}},
        LoadCase{"hidden stats stored as one string count as none", R"({"stats.hidden": "cpu"})",
                 "hiddenStats", QStringList()},
        LoadCase{"the sample interval falls back to one second", "{}", "sampleInterval", 1.0},
        LoadCase{"a sample interval stored as the string 2 falls back to one second",
                 R"({"stats.interval": "2"})", "sampleInterval", 1.0},
        LoadCase{"a stored sample interval is used", R"({"stats.interval": 2})", "sampleInterval",
                 2.0},
        LoadCase{"the hover delay falls back to 150 ms", "{}", "hoverDelayMs", 150.0},
        LoadCase{"a hover delay stored as a boolean falls back", R"({"notch.hoverDelay": true})",
                 "hoverDelayMs", 150.0},
        LoadCase{"a stored hover delay of zero is used", R"({"notch.hoverDelay": 0})",
                 "hoverDelayMs", 0.0},
        LoadCase{"the CPU is not pinned on a fresh install", "{}", "pinCPU", false},
        LoadCase{"a CPU pin stored as 1 is no boolean", R"({"stats.pinCPU": 1})", "pinCPU", false},
        LoadCase{"a stored CPU pin is used", R"({"stats.pinCPU": true})", "pinCPU", true},
        LoadCase{"haptics are on on a fresh install", "{}", "haptics", true},
        LoadCase{"haptics stored as 0 stay on", R"({"notch.haptics": 0})", "haptics", true},
        LoadCase{"haptics stored off are off", R"({"notch.haptics": false})", "haptics", false},
        LoadCase{"the menu bar icon shows on a fresh install", "{}", "showMenuBarIcon", true},
        LoadCase{"a menu bar icon stored as the string false still shows",
                 R"({"menubar.show": "false"})", "showMenuBarIcon", true},
        LoadCase{"a menu bar icon stored off is off", R"({"menubar.show": false})",
                 "showMenuBarIcon", false}),
    test::SentenceName());

// `expected` is the visible list in order; its front is also taken as the first visible tab, so
// every case must list at least one tab.
struct VisibleCase {
    const char* sentence;
    const char* json;
    std::vector<NotchTab> expected;
};

class VisibleTabs : public Settings, public testing::WithParamInterface<VisibleCase> {};

// One result is checked four ways: the vector, the first visible tab, isVisible for each tab, and
// the visibleTabs property as raw names.
TEST_P(VisibleTabs, AreTheOrderWithoutHiddenTabsAndNeverEmpty) {
    const VisibleCase& c = GetParam();
    const AppSettings& settings = load(c.json);
    EXPECT_EQ(settings.visibleTabs(), c.expected);
    EXPECT_EQ(settings.firstVisibleTab(), c.expected.front());
    for (const NotchTab tab : allNotchTabs) {
        const bool listed =
            std::find(c.expected.begin(), c.expected.end(), tab) != c.expected.end();
        // The raw name is streamed into the failure message so a mismatch shows which tab
        // disagreed.
        EXPECT_EQ(settings.isVisible(tab), listed) << rawValue(tab);
    }
    QStringList names;
    for (const NotchTab tab : c.expected) {
        // rawValue is taken as data and size rather than as a terminated string, and its
        // characters are decoded as UTF-8 to match the property's QStringList.
        names.append(QString::fromUtf8(rawValue(tab).data(), rawValue(tab).size()));
    }
    EXPECT_EQ(settings.property("visibleTabs"), names);
}

// Example: an order of weather, today gets media, system, shelf and activity appended; hiding
// weather and system then leaves today, media, shelf, activity. With all six hidden, media still
// shows, even when the stored order puts it last.
INSTANTIATE_TEST_SUITE_P(
    Settings, VisibleTabs,
    testing::Values(
        VisibleCase{"nothing hidden shows every tab in order",
                    "{}",
                    {media, system, shelf, today, weather, activity}},
        VisibleCase{"hidden tabs drop out and the stored order stays",
                    R"({"tabs.order": ["weather", "today"], "tabs.hidden": ["weather", "system"]})",
                    {today, media, shelf, activity}},
        VisibleCase{"all six hidden by hand leave media",
                    R"({"tabs.hidden": ["media", "system", "shelf", "today", "weather",
                                        "activity"]})",
                    {media}},
        VisibleCase{"all six hidden leave media even when it comes last in the order",
                    R"({"tabs.order": ["activity", "weather", "today", "shelf", "system", "media"],
                        "tabs.hidden": ["media", "system", "shelf", "today", "weather",
                                        "activity"]})",
                    {media}}),
    test::SentenceName());

TEST_F(Settings, TheLastVisibleTabCannotBeHiddenUntilAnotherIsShown) {
    // Five of six tabs are hidden first, so activity is the only visible tab when the spies start
    // counting.
    AppSettings& settings = load();
    for (const NotchTab tab : {media, system, shelf, today, weather}) {
        settings.setVisible(tab, false);
    }
    QSignalSpy hiddenChanged(&settings, &AppSettings::hiddenTabsChanged);
    QSignalSpy visibleChanged(&settings, &AppSettings::visibleTabsChanged);
    // Counts changes reaching the store, so a refused hide can be shown to write nothing.
    QSignalSpy written(store_.get(), &DefaultsStore::changed);

    settings.setVisible(activity, false);
    EXPECT_EQ(settings.visibleTabs(), std::vector{activity});
    EXPECT_EQ(hiddenChanged.count() + visibleChanged.count() + written.count(), 0)
        << "a refused hide changes, writes and announces nothing";

    // Showing media makes activity hideable again; the two counts below are media's show and
    // activity's hide.
    settings.setVisible(media, true);
    EXPECT_EQ(settings.visibleTabs(), (std::vector{media, activity}));
    settings.setVisible(activity, false);
    EXPECT_EQ(settings.visibleTabs(), std::vector{media});
    EXPECT_EQ(hiddenChanged.count(), 2);
    EXPECT_EQ(visibleChanged.count(), 2);
    // Reloading reads the file back, so this shows the hidden set was persisted and not just held
    // in memory; std::set compares without regard to stored order.
    EXPECT_EQ(reload().hiddenTabs(), (std::set{system, shelf, today, weather, activity}));
}

TEST_F(Settings, ShowingAndHidingStatsWritesAndAnnouncesOnlyChanges) {
    AppSettings& settings = load();
    QSignalSpy changed(&settings, &AppSettings::hiddenStatsChanged);
    QSignalSpy written(store_.get(), &DefaultsStore::changed);
    settings.setShown(Stat::gpu, false);
    settings.setShown(Stat::cpu, false);
    settings.setShown(Stat::cpu, false);
    // The string overload takes a stat's raw name; "fan" names no stat and is ignored.
    settings.setShown(QStringLiteral("battery"), false);
    settings.setShown(QStringLiteral("fan"), false);
    settings.setShown(Stat::gpu, true);
    EXPECT_EQ(settings.hiddenStats(), (std::set{Stat::cpu, Stat::battery}));
    // Four changes: gpu hidden, cpu hidden, battery hidden and gpu shown; the second cpu hide and
    // the unknown "fan" add nothing.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(written.count(), 4) << "hiding a hidden statistic or one of no name changes nothing";
    EXPECT_EQ(reload().hiddenStats(), (std::set{Stat::cpu, Stat::battery}));
}

TEST_F(Settings, ReorderingTabsTellsVisibleTabObserversOnlyWhenTheVisibleListMoves) {
    // With today and weather hidden, the visible list is media, system, shelf, activity, whatever
    // order the two hidden tabs take.
    AppSettings& settings = load(R"({"tabs.hidden": ["today", "weather"]})");
    QSignalSpy visibleChanged(&settings, &AppSettings::visibleTabsChanged);
    settings.setTabOrder({media, system, shelf, weather, today, activity});
    EXPECT_EQ(visibleChanged.count(), 0) << "only hidden tabs swapped places";
    settings.setTabOrder({system, media, shelf, weather, today, activity});
    EXPECT_EQ(visibleChanged.count(), 1);
}

// One property and its defaults key; `stored` is JSON text that json() turns into the value
// expected under `key`.
struct AssignCase {
    const char* sentence;
    const char* property;
    const char* key;
    QVariant other;     ///< differs from the fallback
    const char* stored; ///< how the file holds `other`
};

class Assigning : public Settings, public testing::WithParamInterface<AssignCase> {};

TEST_P(Assigning, WritesAndAnnouncesOnlyAChange) {
    const AssignCase& c = GetParam();
    AppSettings& settings = load();
    // The property is looked up through the meta-object so each case spies on the notify signal
    // that property declares.
    const QMetaProperty property =
        settings.metaObject()->property(settings.metaObject()->indexOfProperty(c.property));
    // Stops the case before QSignalSpy is handed an invalid signal.
    ASSERT_TRUE(property.isValid() && property.hasNotifySignal());
    QSignalSpy notified(&settings, property.notifySignal());
    test::FileWrites writes(file());

    // Assigning the value it already had; the flush forces out anything pending, so even a
    // held-back write would be counted.
    settings.setProperty(c.property, settings.property(c.property));
    store_->flush();
    EXPECT_EQ(writes.count(), 0) << "the value it already had";
    EXPECT_EQ(notified.count(), 0);

    settings.setProperty(c.property, c.other);
    // The first real change reaches the file at once, with no clock advance.
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(stored().value(c.key), json(c.stored));
    EXPECT_EQ(notified.count(), 1);
    settings.setProperty(c.property, c.other);
    // The same value again, and the write interval is allowed to pass, so a write delayed by the
    // store would also show up here.
    clock_.advance(DefaultsStore::writeInterval);
    EXPECT_EQ(writes.count(), 1);
    // A reload reads the property back from the file, proving the round trip through `key`.
    EXPECT_EQ(reload().property(c.property), c.other);
}

// Whole numbers such as 300 are stored without a fraction; json("300") parses to the same double,
// so the comparison holds.
INSTANTIATE_TEST_SUITE_P(
    Settings, Assigning,
    testing::Values(
        AssignCase{"the tab order", "tabOrder", "tabs.order",
                   QStringList{"activity", "weather", "today", "shelf", "system", "media"},
                   R"(["activity", "weather", "today", "shelf", "system", "media"])"},
        AssignCase{"the hidden tabs", "hiddenTabs", "tabs.hidden", QStringList{"today"},
                   R"(["today"])"},
        AssignCase{"the hidden stats", "hiddenStats", "stats.hidden", QStringList{"ram"},
                   R"(["ram"])"},
        AssignCase{"the sample interval in seconds", "sampleInterval", "stats.interval", 2.5,
                   "2.5"},
        AssignCase{"the CPU pin", "pinCPU", "stats.pinCPU", true, "true"},
        AssignCase{"the hover delay in milliseconds", "hoverDelayMs", "notch.hoverDelay", 300.0,
                   "300"},
        AssignCase{"haptics", "haptics", "notch.haptics", false, "false"},
        AssignCase{"the menu bar icon", "showMenuBarIcon", "menubar.show", false, "false"}),
    test::SentenceName());

// `enabledBefore` presets the fake, `refusal` is what the fake returns, `assigned` is passed to
// setLaunchAtLogin, and `readAfter` is the state expected afterwards.
struct LoginCase {
    const char* sentence;
    bool enabledBefore;
    std::optional<QString> refusal;
    bool assigned;
    bool readAfter;
};

class LaunchAtLogin : public Settings, public testing::WithParamInterface<LoginCase> {};

TEST_P(LaunchAtLogin, AssignsThroughTheLoginItemLogsARefusalAndReadsItsActualState) {
    const LoginCase& c = GetParam();
    // Set before load so settings are built over a login item already in this state.
    loginItem_.enabled = c.enabledBefore;
    loginItem_.refusal = c.refusal;
    AppSettings& settings = load();
    QSignalSpy notified(&settings, &AppSettings::launchAtLoginChanged);
    QSignalSpy written(store_.get(), &DefaultsStore::changed);
    test::LogCapture log;

    settings.setLaunchAtLogin(c.assigned);

    EXPECT_EQ(settings.launchAtLogin(), c.readAfter);
    // A signal is expected only when the state read back differs from before; a refused change
    // leaves it equal and so notifies nothing.
    EXPECT_EQ(notified.count(), c.readAfter != c.enabledBefore ? 1 : 0);
    EXPECT_EQ(written.count(), 0) << "launch at login lives outside the defaults";
    // A refusal must log exactly one critical line whose message is the refusal text after a fixed
    // prefix.
    if (c.refusal) {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);
        EXPECT_EQ(log.lines()[0].category, "com.brambleowl.orlet.app");
        EXPECT_EQ(log.lines()[0].message, "Launch at login: " + *c.refusal);
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

// Example: refused enabling starts off, asks for on, gets the fake's refusal with `enabled` still
// false, so it reads off, logs one line and sends no signal.
INSTANTIATE_TEST_SUITE_P(
    Settings, LaunchAtLogin,
    testing::Values(LoginCase{"enabling succeeds quietly", false, std::nullopt, true, true},
                    LoginCase{"disabling succeeds quietly", true, std::nullopt, false, false},
                    LoginCase{"a refused enabling logs one line and still reads off", false,
                              QStringLiteral("Operation not permitted"), true, false},
                    LoginCase{"a refused disabling logs one line and still reads on", true,
                              QStringLiteral("Read-only file system"), false, true}),
    test::SentenceName());

// An autostart folder that does not exist yet.
class AutostartEntry : public testing::Test {
protected:
    // Nested two folders deep inside the temporary directory and never created by the fixture, so
    // the item has to create the folders itself.
    fs::path folder() const { return directory_.path() / "config" / "autostart"; }
    fs::path entry() const { return folder() / "orlet.desktop"; }
    // The default program path yields the plain Exec line checked below; ExecLines passes other
    // paths.
    AutostartLoginItem item(const QString& program = QStringLiteral("/opt/orlet/bin/Orlet")) {
        return AutostartLoginItem(qt(folder()), program);
    }

    test::TemporaryDirectory directory_;
};

TEST_F(AutostartEntry, EnablingWritesAnEntryTheSessionStartsAndDisablingRemovesIt) {
    AutostartLoginItem login = item();
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(login.setEnabled(true), std::nullopt);
    EXPECT_TRUE(login.isEnabled());
    // The whole file is compared, so key order and the final newline are part of what is checked.
    EXPECT_EQ(contentOf(entry()), "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Orlet\n"
                                  "Exec=/opt/orlet/bin/Orlet\n"
                                  "X-GNOME-Autostart-enabled=true\n"
                                  "NoDisplay=true\n");
    EXPECT_EQ(login.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(login.isEnabled());
    // Disabling when no entry exists returns no error.
    EXPECT_EQ(login.setEnabled(false), std::nullopt) << "nothing to remove is no failure";
}

TEST_F(AutostartEntry, AFolderThatCannotBeCreatedIsReportedWithItsPath) {
    // A regular file sits where the folder belongs, so creating the folder fails and the error
    // must name that path.
    put(folder(), "a file where the folder should be");
    AutostartLoginItem login = item();
    const std::optional<QString> error = login.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(qt(folder()))) << error->toStdString();
    EXPECT_FALSE(login.isEnabled());
}

TEST_F(AutostartEntry, SettingsLaunchAtLoginThroughTheEntry) {
    AutostartLoginItem login = item();
    // A store built without a clock argument; it is declared before the settings, so the settings
    // are destroyed first.
    DefaultsStore store(qt(directory_.path() / "defaults.json"));
    AppSettings settings(store, login);
    settings.setLaunchAtLogin(true);
    EXPECT_TRUE(fs::exists(entry()));
    EXPECT_TRUE(settings.launchAtLogin());
    settings.setLaunchAtLogin(false);
    EXPECT_FALSE(settings.launchAtLogin());
}

// `line` is the Exec line exactly as the file holds it, escapes included.
struct ExecCase {
    const char* sentence;
    const char* program;
    const char* line; ///< as it appears in the file
};

class ExecLines : public AutostartEntry, public testing::WithParamInterface<ExecCase> {};

TEST_P(ExecLines, QuoteAndEscapeTheProgramPathAsTheSessionParsesIt) {
    const ExecCase& c = GetParam();
    ASSERT_EQ(item(QString::fromUtf8(c.program)).setEnabled(true), std::nullopt);
    // Newlines on both sides make the whole line match, not just the start of a longer Exec value.
    EXPECT_NE(contentOf(entry()).find(std::string("\n") + c.line + "\n"), std::string::npos)
        << contentOf(entry());
}

// A plain path goes unquoted. Spaces, apostrophes and tabs force quotes, and percent signs are
// doubled. Example: one backslash in the path is escaped inside the quotes and that escape is
// escaped again as a string value, giving four.
INSTANTIATE_TEST_SUITE_P(
    AutostartEntry, ExecLines,
    testing::Values(
        ExecCase{"a plain path stays as it is", "/opt/orlet/bin/Orlet",
                 "Exec=/opt/orlet/bin/Orlet"},
        ExecCase{"a path with a space is quoted", "/home/ann/My Apps/Orlet",
                 R"(Exec="/home/ann/My Apps/Orlet")"},
        ExecCase{"an apostrophe is quoted", "/home/o'brien/Orlet", R"(Exec="/home/o'brien/Orlet")"},
        // The quoting backslash is itself escaped as a string value: "\\$" reads back as "\$".
        ExecCase{"a dollar sign and a double quote are escaped inside the quotes",
                 R"(/tmp/a$b"c/Orlet)", R"(Exec="/tmp/a\\$b\\"c/Orlet")"},
        ExecCase{"a backslash becomes four", R"(/tmp/a\b/Orlet)", R"(Exec="/tmp/a\\\\b/Orlet")"},
        ExecCase{"a percent sign is doubled", "/tmp/100%/Orlet", "Exec=/tmp/100%%/Orlet"},
        ExecCase{"a tab is quoted and written as an escape", "/tmp/a\tb/Orlet",
                 R"(Exec="/tmp/a\tb/Orlet")"}),
    test::SentenceName());

// `content` is written as the entry before the item is built; `enabled` is what isEnabled should
// read from it.
struct EditedCase {
    const char* sentence;
    const char* content;
    bool enabled;
};

class EditedEntries : public AutostartEntry, public testing::WithParamInterface<EditedCase> {};

TEST_P(EditedEntries, AreOnUnlessTheyHideOrDisableThemselvesAndEnablingRestoresThem) {
    const EditedCase& c = GetParam();
    // put also creates the autostart folder, so the item finds the edited entry already in place.
    put(entry(), c.content);
    AutostartLoginItem login = item();
    EXPECT_EQ(login.isEnabled(), c.enabled);
    // Enabling must turn each of these entries into one that reads as on.
    ASSERT_EQ(login.setEnabled(true), std::nullopt);
    EXPECT_TRUE(login.isEnabled());
}

// Only the Desktop Entry group counts, so Hidden under an action group is ignored; spaces around
// the equals sign are tolerated; lines starting with # are skipped.
INSTANTIATE_TEST_SUITE_P(
    AutostartEntry, EditedEntries,
    testing::Values(
        EditedCase{"an entry marked hidden is off",
                   "[Desktop Entry]\nType=Application\nHidden=true\n", false},
        EditedCase{"an entry the GNOME session disables is off",
                   "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        EditedCase{"spaces around the equals sign count", "[Desktop Entry]\nHidden = true\n",
                   false},
        EditedCase{"hidden false is on", "[Desktop Entry]\nHidden=false\n", true},
        EditedCase{"a hidden key in another group does not count",
                   "[Desktop Entry]\nType=Application\n[Desktop Action quit]\nHidden=true\n", true},
        EditedCase{"a commented out hidden key does not count", "[Desktop Entry]\n#Hidden=true\n",
                   true}),
    test::SentenceName());

// What the views bind to
// ---------------------------------------------------------------------------

TEST_F(Settings, TheTabBarsRowsAndTheStatisticsFlagsFollowTheChoices) {
    AppSettings& settings = load();
    // step() reports which properties changed since the previous step and any faults it found.
    test::PropertyWatch watch(settings);
    // take() returns the row events since the last call, as strings.
    test::ModelEvents tabs(*settings.tabModel());
    // Turns a braced list into a vector, the type setTabOrder is given.
    const auto all = [](std::initializer_list<NotchTab> list) { return std::vector(list); };
    // Shelf is row 2 (media 0, system 1), so hiding it removes rows 2 to 2 and showing it inserts
    // there again. A new order resets the model instead of moving rows. A repeated hide, and any
    // statistics change, cause no row events, and each statistics change names its matching shows
    // flag.
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> rowEvents;
        std::vector<std::string> changed;
    } steps[] = {
        {"a tab is hidden",
         [&] { settings.setVisible(NotchTab::shelf, false); },
         {"remove 2-2"},
         {"hiddenTabs", "visibleTabs"}},
        {"it is hidden again", [&] { settings.setVisible(NotchTab::shelf, false); }, {}, {}},
        {"it comes back",
         [&] { settings.setVisible(NotchTab::shelf, true); },
         {"insert 2-2"},
         {"hiddenTabs", "visibleTabs"}},
        {"a new order",
         [&] {
             settings.setTabOrder(all({NotchTab::activity, NotchTab::media, NotchTab::system,
                                       NotchTab::shelf, NotchTab::today, NotchTab::weather}));
         },
         {"reset"},
         {"tabOrder", "visibleTabs"}},
        {"a statistic is hidden",
         [&] { settings.setShown(AppSettings::Stat::gpu, false); },
         {},
         {"hiddenStats", "showsGpu"}},
        {"the same statistic again",
         [&] { settings.setShown(AppSettings::Stat::gpu, false); },
         {},
         {}},
        {"the battery too",
         [&] { settings.setShown(AppSettings::Stat::battery, false); },
         {},
         {"hiddenStats", "showsBattery"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action();
        EXPECT_EQ(tabs.take(), step.rowEvents);
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        // After every step the model's rows must equal visibleTabs.
        EXPECT_EQ(settings.tabModel()->tabs(), settings.visibleTabs());
    }
}

TEST_F(Settings, ATabRowCarriesItsEnumerationNameTitleAndSymbol) {
    // A fresh install shows every tab, so the rows follow the default order.
    const TabListModel& model = *load().tabModel();
    const struct {
        QmlNotch::Tab tab;
        const char* name;
        const char* title;
        const char* symbol;
    } table[] = {
        {QmlNotch::Tab::Media, "media", "Media", "play.circle.fill"},
        {QmlNotch::Tab::System, "system", "System", "cpu"},
        {QmlNotch::Tab::Shelf, "shelf", "Shelf", "tray.full.fill"},
        {QmlNotch::Tab::Today, "today", "Today", "calendar"},
        {QmlNotch::Tab::Weather, "weather", "Weather", "cloud.sun.fill"},
        {QmlNotch::Tab::Activity, "activity", "Activity", "sparkles"},
    };
    ASSERT_EQ(model.count(), static_cast<int>(std::size(table)));
    for (int row = 0; row < model.count(); ++row) {
        const auto& expected = table[row];
        const QModelIndex index = model.index(row);
        // TabRole carries the QML enum value as an int, compared with the enum cast the same way.
        EXPECT_EQ(index.data(TabListModel::TabRole).toInt(), static_cast<int>(expected.tab));
        EXPECT_EQ(index.data(TabListModel::NameRole).toString(), expected.name);
        EXPECT_EQ(index.data(TabListModel::TitleRole).toString(), expected.title);
        EXPECT_EQ(index.data(TabListModel::SymbolRole).toString(), expected.symbol);
    }
    // The role is exposed to QML under the name "tab".
    EXPECT_EQ(model.roleNames().value(TabListModel::TabRole), "tab");
}

} // namespace
} // namespace orlet
