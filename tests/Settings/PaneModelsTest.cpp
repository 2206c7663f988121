// What the Tabs, Connections, Permissions and About panes show for given settings, and what
// their controls write.
#include "PaneScene.h"
#include "Settings/views/AboutPaneModel.h"
#include "Settings/views/ConnectionsPaneModel.h"
#include "Settings/views/PermissionsPaneModel.h"
#include "Settings/views/TabsPaneModel.h"

#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orlet {
namespace {

using test::PaneScene;

// Reads the whole file into a string; a missing file yields an empty string, not an error.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent folders are created first, because ofstream does not create them and would write nothing.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The home path given to the model is what "~" in a calendar entry expands to, which is how the
// absolute form of "~/Calendars/work.ics" is found to be a duplicate.
class TabsPaneModelTest : public testing::Test {
protected:
    TabsPaneModel::Environment environment() {
        return {scene_.settings,
                scene_.weather,
                scene_.defaults,
                QStringLiteral("/home/ada"),
                [this](const QString& entry) -> std::optional<QString> {
                    // Looked up each time the model asks, so failures_ entries added after
                    // construction still show in the rows.
                    const auto found = failures_.find(entry);
                    return found == failures_.end() ? std::nullopt : std::optional(found->second);
                },
                [this](WeatherAlert::Kind kind) { previews_.push_back(kind); }};
    }

    // model_ is declared last so it is built after the scene and the two containers that
    // environment() captures or reads.
    PaneScene scene_;
    std::map<QString, QString> failures_;
    std::vector<WeatherAlert::Kind> previews_;
    TabsPaneModel model_{environment()};
};

// moveTab(from, to) takes the tab at `from` and puts it at index `to`. For example, 0 to 5 sends
// media to the end and 4 to 0 brings weather to the front. It refuses, with false and no change,
// when from equals to or either index is outside 0 to 5 for the six tabs.
TEST_F(TabsPaneModelTest, MovingARowReordersTheTabsAndOutOfRangeMovesChangeNothing) {
    struct Case {
        int from;
        int to;
        bool moved;
        QStringList order;
    };
    const QStringList fresh{"media", "system", "shelf", "today", "weather", "activity"};
    const Case cases[] = {
        {0, 5, true, {"system", "shelf", "today", "weather", "activity", "media"}},
        {4, 0, true, {"weather", "media", "system", "shelf", "today", "activity"}},
        {2, 3, true, {"media", "system", "today", "shelf", "weather", "activity"}},
        {3, 3, false, fresh},
        {-1, 0, false, fresh},
        {0, 6, false, fresh},
    };
    for (const Case& c : cases) {
        // Every case starts from the same order, so a refusal can be checked against `fresh`.
        scene_.settings.setTabOrderNames(fresh);
        EXPECT_EQ(model_.moveTab(c.from, c.to), c.moved) << c.from << " to " << c.to;
        EXPECT_EQ(model_.tabOrder(), c.order) << c.from << " to " << c.to;
        // The order is also written to, or left unchanged in, the defaults store under
        // "tabs.order".
        EXPECT_EQ(scene_.defaults.stringList("tabs.order"), c.order);
    }
}

// tabRows always lists all six tabs, with a visible flag taken from the hidden names in the
// settings. Once only media is visible, hiding it is refused and its row stays visible.
TEST_F(TabsPaneModelTest, RowsFollowTheSettingsAndTheLastVisibleTabCannotBeSwitchedOff) {
    QSignalSpy changes(&model_, &TabsPaneModel::tabsChanged);
    scene_.settings.setHiddenTabNames({"system", "shelf", "today", "weather"});
    EXPECT_GE(changes.count(), 1);
    const auto rows = model_.tabRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (TabsPaneModel::TabRow{NotchTab::media, "Media", "play.circle.fill", true}));
    EXPECT_FALSE(rows[1].visible);
    EXPECT_TRUE(rows[5].visible);

    model_.setTabVisible(NotchTab::activity, false);
    model_.setTabVisible(NotchTab::media, false); // the last one: refused, the switch goes back
    EXPECT_TRUE(model_.tabRows()[0].visible);
    EXPECT_FALSE(model_.tabRows()[5].visible);
    model_.setTabVisible(NotchTab::weather, true);
    EXPECT_TRUE(model_.tabRows()[4].visible);
}

// The manual clock is stepped 1 ms before counting fetches, so any fetch scheduled on it has run.
// endCityEditing trims the text ("  Lyon " becomes "Lyon") and stores it only when it differs from
// the current city. The fetch it causes starts with the prefix checked below.
TEST_F(TabsPaneModelTest, TheCityIsStoredOnSubmitAndOnEditEndOnlyWhenItDiffers) {
    scene_.location.state = LocationSource::Authorization::authorized;
    scene_.weather.setCity("Paris");
    scene_.clock.advance(std::chrono::milliseconds(1));
    const std::size_t fetched = scene_.weatherSource.calls.size();
    EXPECT_EQ(model_.cityText(), "Paris");

    // Focus leaving an unchanged field fetches nothing.
    model_.endCityEditing();
    EXPECT_EQ(scene_.weatherSource.calls.size(), fetched);

    // Typing alone stores nothing; leaving the field does.
    model_.setCityText("  Lyon ");
    EXPECT_EQ(scene_.weather.city(), "Paris");
    model_.endCityEditing();
    EXPECT_EQ(scene_.weather.city(), "Lyon");
    scene_.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(scene_.weatherSource.calls.back().left(11), "forecast 51");

    // Submitting the same city fetches it again.
    const std::size_t before = scene_.weatherSource.calls.size();
    // Unlike leaving the field, submitting stores and fetches even when the city is unchanged.
    model_.submitCity();
    scene_.clock.advance(std::chrono::milliseconds(1));
    EXPECT_GT(scene_.weatherSource.calls.size(), before);
}

// The location source is authorized first, so clearing the city leads to exactly one location
// request, and the stored city becomes the empty string too.
TEST_F(TabsPaneModelTest, AnEmptyCityReturnsTheWeatherToTheLocation) {
    scene_.location.state = LocationSource::Authorization::authorized;
    scene_.weather.setCity("Paris");
    model_.setCityText("");
    model_.submitCity();
    EXPECT_EQ(scene_.weather.city(), "");
    EXPECT_EQ(scene_.defaults.string("weather.city"), "");
    EXPECT_EQ(scene_.location.locationRequests, 1);
}

// A city set through the weather itself replaces whatever was half typed in the field.
TEST_F(TabsPaneModelTest, ACitySetElsewhereReplacesTheField) {
    model_.setCityText("Par");
    scene_.weather.setCity("Oslo");
    EXPECT_EQ(model_.cityText(), "Oslo");
}

// setFahrenheit writes "weather.fahrenheit", emits fahrenheitChanged and causes a fetch whose call
// ends in " F". A write straight to the store is also picked up, and emits a second signal.
TEST_F(TabsPaneModelTest, UnitsWriteTheSettingAndFetchAgainInThem) {
    scene_.weather.setCity("Paris");
    scene_.clock.advance(std::chrono::milliseconds(1));
    QSignalSpy changes(&model_, &TabsPaneModel::fahrenheitChanged);
    EXPECT_FALSE(model_.fahrenheit());
    model_.setFahrenheit(true);
    scene_.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(scene_.defaults.boolValue("weather.fahrenheit"), true);
    EXPECT_TRUE(model_.fahrenheit());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(scene_.weatherSource.calls.back().endsWith(" F"));
    // Written elsewhere, the picker follows.
    scene_.defaults.set("weather.fahrenheit", false);
    EXPECT_FALSE(model_.fahrenheit());
    EXPECT_EQ(changes.count(), 2);
}

// Entries are trimmed before checks. Duplicates are found after normalising, so the absolute form
// of a "~" path and an https link matching a stored webcal link are both refused, while the stored
// list keeps the first form as typed. Other schemes such as ftp are refused, and a blank entry is
// refused with an empty name in its message.
TEST_F(TabsPaneModelTest, CalendarSourcesAreCheckedBeforeTheyAreStored) {
    struct Case {
        QString entry;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"~/Calendars/work.ics", std::nullopt},
        {"webcal://example.com/team.ics", std::nullopt},
        {"/home/ada/Calendars/work.ics", "“/home/ada/Calendars/work.ics” is already in the list."},
        {"https://example.com/team.ics", "“https://example.com/team.ics” is already in the list."},
        {"ftp://example.com/x.ics",
         "Can't add “ftp://example.com/x.ics”: only https links are fetched."},
        {"   ", "Can't add “”: the entry is empty."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_.addCalendarSource(c.entry), c.refusal) << c.entry.toStdString();
    }
    EXPECT_EQ(scene_.defaults.stringList("calendar.sources"),
              (QStringList{"~/Calendars/work.ics", "webcal://example.com/team.ics"}));

    // Set after the sources were added; the rows show it because the failure callback is consulted
    // on each call.
    failures_["webcal://example.com/team.ics"] = "the server answered 404";
    const auto rows = model_.calendarSourceRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].failure, std::nullopt);
    EXPECT_EQ(rows[1].failure, "the server answered 404");

    QSignalSpy changes(&model_, &TabsPaneModel::calendarSourcesChanged);
    // Index 5 is beyond the remaining list, so it removes nothing and adds no signal: one removal,
    // one calendarSourcesChanged.
    model_.removeCalendarSource(0);
    model_.removeCalendarSource(5);
    EXPECT_EQ(scene_.defaults.stringList("calendar.sources"),
              QStringList{"webcal://example.com/team.ics"});
    EXPECT_EQ(changes.count(), 1);
}

// Addresses are trimmed and lower-cased before the duplicate check, so the second entry clashes
// with the first. Text without an @, or with a space, is refused as not an address.
TEST_F(TabsPaneModelTest, OwnerAddressesAreLowerCasedAndRefusedWhenNotAddresses) {
    struct Case {
        QString address;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {" Ada@Example.com ", std::nullopt},
        {"ada@example.com", "“ada@example.com” is already in the list."},
        {"ada", "“ada” is not an email address."},
        {"a b@example.com", "“a b@example.com” is not an email address."},
        {"bob@example.org", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_.addCalendarEmail(c.address), c.refusal) << c.address.toStdString();
    }
    EXPECT_EQ(model_.calendarEmails(), (QStringList{"ada@example.com", "bob@example.org"}));
    model_.removeCalendarEmail(0);
    EXPECT_EQ(scene_.defaults.stringList("calendar.emails"), QStringList{"bob@example.org"});
}

// previewAlert only forwards the kind to the environment's callback, recorded in previews_.
TEST_F(TabsPaneModelTest, APreviewShowsThatKindAndTheFooterSaysYourLocation) {
    model_.previewAlert(WeatherAlert::Kind::freezingRain);
    EXPECT_EQ(previews_, std::vector{WeatherAlert::Kind::freezingRain});
    EXPECT_TRUE(TabsPaneModel::weatherFooter().startsWith(
        "Leave the city empty to use your location. Forecasts come from Open-Meteo."));
}

class ConnectionsPaneModelTest : public testing::Test {
protected:
    // The helper path defaults to an installed-looking location; tests pass an empty string for a
    // build without the helper, or a build-tree path to get the warning.
    ConnectionsPaneModel::Environment
    environment(std::string helper = "/opt/orlet/libexec/orlet/orlet") {
        return {*scene_.center, scene_.home(), std::move(helper), "/run/orlet.sock"};
    }
    // Throws when no row has the tool, so a missing connector fails the test instead of reading
    // past the list.
    const ConnectionsPaneModel::ConnectorRow& row(const ConnectionsPaneModel& model,
                                                  Connector::Tool tool) {
        for (const auto& row : model.connectors()) {
            if (row.connector.tool() == tool) {
                return row;
            }
        }
        throw std::logic_error("no row");
    }

    PaneScene scene_;
};

// Creating the tool's home folder is what makes its row report no absence. A row can be enabled
// while its tool is absent, and each row names the file it would change.
TEST_F(ConnectionsPaneModelTest, EachRowSaysWhetherTheToolIsHereAndConnected) {
    std::filesystem::create_directories(scene_.home() / ".codex");
    ConnectionsPaneModel model(environment());
    ASSERT_EQ(model.connectors().size(), 5u);
    const auto& claude = row(model, Connector::Tool::claude);
    EXPECT_EQ(claude.title, "Claude Code");
    EXPECT_EQ(claude.detail, "Working, needs you and done, for every session");
    EXPECT_EQ(claude.absence, "Not found on this computer");
    EXPECT_FALSE(claude.connected);
    EXPECT_TRUE(claude.enabled);
    EXPECT_EQ(claude.changes, "Changes ~/.claude/settings.json");
    EXPECT_EQ(row(model, Connector::Tool::codex).absence, "");
    EXPECT_EQ(row(model, Connector::Tool::terminal).changes, "Changes ~/.zshrc");
}

// Connecting writes the tool's hooks file with the quoted helper path followed by agent-hook, sets
// a follow-up note and emits one change. Disconnecting removes the file and clears the note.
TEST_F(ConnectionsPaneModelTest, ConnectingWritesTheToolsFileAndShowsTheFollowUpNote) {
    std::filesystem::create_directories(scene_.home() / ".codex");
    ConnectionsPaneModel model(environment());
    QSignalSpy changes(&model, &ConnectionsPaneModel::connectorsChanged);
    model.setConnected(Connector::Tool::codex, true);
    const auto& codex = row(model, Connector::Tool::codex);
    EXPECT_TRUE(codex.connected);
    EXPECT_EQ(codex.note, "In Codex, type /hooks once and trust Orlet's hook.");
    EXPECT_FALSE(codex.failed);
    EXPECT_NE(contents(scene_.home() / ".codex/hooks.json")
                  .find("'/opt/orlet/libexec/orlet/orlet' agent-hook"),
              std::string::npos);
    EXPECT_EQ(changes.count(), 1);

    model.setConnected(Connector::Tool::codex, false);
    EXPECT_FALSE(row(model, Connector::Tool::codex).connected);
    EXPECT_EQ(row(model, Connector::Tool::codex).note, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(scene_.home() / ".codex/hooks.json"));
}

// With a helper under a build tree the connection still succeeds. The note gains a second line
// naming that path, after the usual follow-up line.
TEST_F(ConnectionsPaneModelTest, ConnectingFromABuildTreeWarnsUnderTheFollowUpNote) {
    std::filesystem::create_directories(scene_.home() / ".codex");
    ConnectionsPaneModel model(environment("/home/me/orlet/build/bin/orlet"));
    model.setConnected(Connector::Tool::codex, true);
    const auto& codex = row(model, Connector::Tool::codex);
    EXPECT_TRUE(codex.connected);
    EXPECT_FALSE(codex.failed);
    ASSERT_TRUE(codex.note);
    const QStringList lines = codex.note->split(u'\n');
    ASSERT_EQ(lines.size(), 2) << codex.note->toStdString();
    EXPECT_EQ(lines[0], "In Codex, type /hooks once and trust Orlet's hook.");
    EXPECT_TRUE(lines[1].contains("/home/me/orlet/build/bin/orlet in a build tree"))
        << lines[1].toStdString();
}

// The settings file holds a JSON array, which the connector cannot merge into. The switch stays
// off, the row is marked failed, the note names the file, and the file is left byte for byte as it
// was.
TEST_F(ConnectionsPaneModelTest, AFileOrletCannotCarryOverLeavesTheSwitchOffAndSaysWhy) {
    write(scene_.home() / ".claude/settings.json", "[1, 2]");
    ConnectionsPaneModel model(environment());
    model.setConnected(Connector::Tool::claude, true);
    const auto& claude = row(model, Connector::Tool::claude);
    EXPECT_FALSE(claude.connected);
    EXPECT_TRUE(claude.failed);
    ASSERT_TRUE(claude.note);
    EXPECT_TRUE(claude.note->contains(".claude/settings.json")) << claude.note->toStdString();
    EXPECT_EQ(contents(scene_.home() / ".claude/settings.json"), "[1, 2]");
}

// An empty helper path disables every switch, so asking to connect writes no file.
TEST_F(ConnectionsPaneModelTest, WithoutTheHelperTheSwitchesAreOffAndSaySo) {
    std::filesystem::create_directories(scene_.home() / ".claude");
    ConnectionsPaneModel model(environment(""));
    model.setConnected(Connector::Tool::claude, true);
    const auto& claude = row(model, Connector::Tool::claude);
    EXPECT_FALSE(claude.enabled);
    EXPECT_FALSE(claude.connected);
    EXPECT_EQ(claude.absence, "The orlet tool isn't bundled in this build");
    EXPECT_FALSE(std::filesystem::exists(scene_.home() / ".claude/settings.json"));
}

// Connector::connect is called directly, as another program would change the file. The first
// refresh notices it and emits once; the second finds nothing new and emits nothing.
TEST_F(ConnectionsPaneModelTest, ARefreshSeesAFileChangedByAnotherProgram) {
    std::filesystem::create_directories(scene_.home() / ".claude");
    ConnectionsPaneModel model(environment());
    Connector(Connector::Tool::claude).connect("/opt/orlet/orlet", {scene_.home()});
    QSignalSpy changes(&model, &ConnectionsPaneModel::connectorsChanged);
    model.refresh();
    EXPECT_TRUE(row(model, Connector::Tool::claude).connected);
    model.refresh();
    EXPECT_EQ(changes.count(), 1);
}

// Known apps come from the JSON the scene gives its center. An app without a bundlePath has no
// icon in its row. setAllowed and forget each emit one knownAppsChanged.
TEST(ConnectionsPaneKnownApps, KnownAppsShowTheirIconOrTheTerminalAndFollowTheCenter) {
    PaneScene scene(R"([{"id":"code","name":"Visual Studio Code","allowed":true,
                         "bundlePath":"/usr/share/applications/code.desktop"},
                        {"id":"cli.make","name":"make","allowed":false}])");
    ConnectionsPaneModel model(
        {*scene.center, scene.home(), "/opt/orlet/orlet", "/run/orlet.sock"});
    auto apps = model.knownApps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[1], (ConnectionsPaneModel::AppRow{"cli.make", "make", false, std::nullopt}));
    EXPECT_EQ(apps[0].name, "Visual Studio Code");
    EXPECT_TRUE(apps[0].allowed);

    QSignalSpy changes(&model, &ConnectionsPaneModel::knownAppsChanged);
    model.setAllowed("cli.make", true);
    EXPECT_TRUE(model.knownApps()[1].allowed);
    model.forget("code");
    ASSERT_EQ(model.knownApps().size(), 1u);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(model.socketPath(), "/run/orlet.sock");
}

// Readings are filled positionally: two media-key flags, the calendar state, the location state
// and the bluez flag. Defaulted Readings mean keys not wanted, calendar and location not asked
// yet, and no bluez. A row offers connecting only for "Not asked yet". It offers a settings page
// only when the state is Off or Denied and the desktop has a page for that feature, so an Allowed
// row, a desktop of none and KDE's location give nullopt.
TEST(PermissionsPaneModelRows, EachReadingGivesItsStateWordAndItsAction) {
    using Readings = PermissionsPaneModel::Readings;
    using Feature = PermissionsPaneModel::Feature;
    using Desktop = PermissionsPaneModel::Desktop;
    struct Case {
        const char* what;
        Readings readings;
        Desktop desktop;
        Feature feature;
        QString state;
        bool canConnect;
        std::optional<QStringList> settings;
    };
    const QStringList keyboard{"gnome-control-center", "keyboard"};
    const Case cases[] = {
        {"keys not wanted", {}, Desktop::gnome, Feature::mediaKeys, "Off", false, keyboard},
        {"keys grabbed",
         {true, true},
         Desktop::gnome,
         Feature::mediaKeys,
         "Allowed",
         false,
         std::nullopt},
        {"keys held elsewhere",
         {true, false},
         Desktop::kde,
         Feature::mediaKeys,
         "Denied",
         false,
         QStringList{"systemsettings", "kcm_keys"}},
        {"keys held, no settings app",
         {true, false},
         Desktop::none,
         Feature::mediaKeys,
         "Denied",
         false,
         std::nullopt},
        {"calendar not looked at",
         {},
         Desktop::gnome,
         Feature::calendar,
         "Not asked yet",
         true,
         std::nullopt},
        {"calendars read",
         {false, false, Readings::Calendar::readable},
         Desktop::gnome,
         Feature::calendar,
         "Allowed",
         false,
         std::nullopt},
        {"no calendars",
         {false, false, Readings::Calendar::none},
         Desktop::gnome,
         Feature::calendar,
         "Off",
         false,
         QStringList{"gnome-control-center", "online-accounts"}},
        {"calendars failing",
         {false, false, Readings::Calendar::failing},
         Desktop::none,
         Feature::calendar,
         "Denied",
         false,
         std::nullopt},
        {"location not asked",
         {},
         Desktop::gnome,
         Feature::location,
         "Not asked yet",
         true,
         std::nullopt},
        {"location denied",
         {false, false, Readings::Calendar::readable, Readings::Location::denied},
         Desktop::gnome,
         Feature::location,
         "Denied",
         false,
         QStringList{"gnome-control-center", "location"}},
        {"no geoclue, KDE has no page",
         {false, false, Readings::Calendar::readable, Readings::Location::absent},
         Desktop::kde,
         Feature::location,
         "Off",
         false,
         std::nullopt},
        {"bluez absent",
         {},
         Desktop::kde,
         Feature::bluetooth,
         "Off",
         false,
         QStringList{"systemsettings", "kcm_bluetooth"}},
        {"bluez present",
         {false, false, Readings::Calendar::readable, Readings::Location::allowed, true},
         Desktop::gnome,
         Feature::bluetooth,
         "Allowed",
         false,
         std::nullopt},
        {"now playing", {}, Desktop::gnome, Feature::nowPlaying, "Allowed", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto rows = PermissionsPaneModel::rowsFor(c.readings, c.desktop);
        // Each reading always yields five rows, one per feature, found here by feature rather than
        // by position.
        ASSERT_EQ(rows.size(), 5u);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&c](const auto& row) { return row.feature == c.feature; });
        ASSERT_NE(row, rows.end()) << c.what;
        EXPECT_EQ(row->stateText, c.state) << c.what;
        EXPECT_EQ(row->canConnect, c.canConnect) << c.what;
        EXPECT_EQ(row->openSettings, c.settings) << c.what;
    }
    // Row 0 is media keys and row 4 now playing; both have fixed text whatever the readings.
    const auto held = PermissionsPaneModel::rowsFor({true, false}, Desktop::none);
    EXPECT_EQ(held[0].title, "Media keys");
    EXPECT_EQ(held[0].note, "Another program holds the volume and brightness keys.");
    EXPECT_EQ(held[4].detail, "MPRIS players and browser media (no permission needed)");
}

// desktopFor prefers the settings app of the session's own desktop when it is installed, falls
// back to the other one when only that is installed, and gives none when neither is. A GNOME
// session with only systemsettings therefore gets kde.
TEST(PermissionsPaneModelRows, TheDesktopsOwnSettingsAppIsChosen) {
    struct Case {
        QString session;
        QStringList installed;
        PermissionsPaneModel::Desktop expected;
    };
    using Desktop = PermissionsPaneModel::Desktop;
    const Case cases[] = {
        {"GNOME", {"gnome-control-center", "systemsettings"}, Desktop::gnome},
        {"KDE", {"gnome-control-center", "systemsettings"}, Desktop::kde},
        {"ubuntu:GNOME", {"systemsettings"}, Desktop::kde},
        {"XFCE", {"gnome-control-center"}, Desktop::gnome},
        {"KDE", {}, Desktop::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            PermissionsPaneModel::desktopFor(
                c.session, [&c](const QString& program) { return c.installed.contains(program); }),
            c.expected)
            << c.session.toStdString();
    }
}

// The last constructor argument decides which settings pages exist; here it rejects kcm_kaccounts.
// The calendar row then offers no page, and opening it starts nothing, even after a refresh.
TEST(PermissionsPaneModelRows, AModuleThePlasmaInstallLacksOffersNoButton) {
    PaneScene scene;
    PermissionsPaneModel::Readings readings; // nothing allowed: every row wants its page
    readings.replacingWanted = true;
    readings.calendar = PermissionsPaneModel::Readings::Calendar::none;
    std::vector<QStringList> started;
    PermissionsPaneModel model(
        {scene.clipboard,
         [&] { return readings; },
         PermissionsPaneModel::Desktop::kde,
         [&](const QStringList& command) { started.push_back(command); },
         {},
         [](const QStringList& command) { return command.value(1) != "kcm_kaccounts"; }});
    using Feature = PermissionsPaneModel::Feature;
    // A missing row returns a sentinel list instead of nullopt, so it cannot pass for a row
    // without a page.
    const auto page = [&model](Feature feature) {
        for (const auto& row : model.rows()) {
            if (row.feature == feature) {
                return row.openSettings;
            }
        }
        return std::optional<QStringList>(QStringList{"no such row"});
    };
    EXPECT_EQ(page(Feature::mediaKeys), (QStringList{"systemsettings", "kcm_keys"}));
    EXPECT_EQ(page(Feature::calendar), std::nullopt);
    model.openSettings(Feature::calendar);
    model.refresh(); // still without the page
    model.openSettings(Feature::calendar);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(page(Feature::bluetooth), (QStringList{"systemsettings", "kcm_bluetooth"}));
}

// openSettings starts a command only for a row that offers a page, and connectFeature asks only
// for a row that can connect. refresh emits rowsChanged only when the rows differ: the first
// refresh emits nothing, and flipping bluez emits once and makes the bluetooth row, at index 3,
// Allowed.
TEST(PermissionsPaneModelRows, ActionsGoWhereTheRowSaysAndARefreshTellsOnlyOfChanges) {
    PaneScene scene;
    PermissionsPaneModel::Readings readings;
    std::vector<QStringList> started;
    std::vector<PermissionsPaneModel::Feature> asked;
    PermissionsPaneModel model(
        {scene.clipboard,
         [&] { return readings; },
         PermissionsPaneModel::Desktop::gnome,
         [&](const QStringList& command) { started.push_back(command); },
         [&](PermissionsPaneModel::Feature feature) { asked.push_back(feature); },
         {}});
    using Feature = PermissionsPaneModel::Feature;
    model.openSettings(Feature::bluetooth);
    model.openSettings(Feature::nowPlaying); // allowed: no page
    model.connectFeature(Feature::calendar);
    model.connectFeature(Feature::mediaKeys); // nothing to ask
    EXPECT_EQ(started, (std::vector<QStringList>{{"gnome-control-center", "bluetooth"}}));
    EXPECT_EQ(asked, std::vector{Feature::calendar});

    QSignalSpy changes(&model, &PermissionsPaneModel::rowsChanged);
    model.refresh();
    EXPECT_EQ(changes.count(), 0);
    readings.bluez = true;
    model.refresh();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.rows()[3].stateText, "Allowed");

    EXPECT_FALSE(model.clipboardEnabled());
    // The pane's switch writes through to the scene's clipboard object.
    model.setClipboardEnabled(true);
    EXPECT_TRUE(scene.clipboard.isEnabled());
    EXPECT_EQ(PermissionsPaneModel::clipboardCaption(), "Last 25 copies, in memory only");
}

// versionText puts "dev" in place of any part that is blank or only whitespace, so " " counts as
// unknown. The default arguments still give a line starting with "Version ". showWelcome calls the
// constructor's callback exactly once.
TEST(AboutPaneModelTest, TheVersionLineSaysDevForWhatTheBuildDoesNotKnow) {
    EXPECT_EQ(AboutPaneModel::versionText("0.1.0", "3f2a9c1"), "Version 0.1.0 (3f2a9c1)");
    EXPECT_EQ(AboutPaneModel::versionText("0.1.0", ""), "Version 0.1.0 (dev)");
    EXPECT_EQ(AboutPaneModel::versionText("", " "), "Version dev (dev)");
    EXPECT_TRUE(AboutPaneModel::versionText().startsWith("Version "));
    int shown = 0;
    AboutPaneModel([&] { ++shown; }).showWelcome();
    EXPECT_EQ(shown, 1);
    for (const char* credit :
         {"Qt", "libical", "nlohmann-json", "Material Symbols", "Open-Meteo", "LRCLIB"}) {
        EXPECT_TRUE(AboutPaneModel::credits().contains(credit)) << credit;
    }
}

} // namespace
} // namespace orlet
