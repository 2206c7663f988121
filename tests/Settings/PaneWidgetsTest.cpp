// The Tabs, Connections and Permissions forms on the offscreen platform: a control writes at
// once, and a change made elsewhere shows while the pane is open.
#include "PaneScene.h"
#include "Settings/views/ConnectionsPane.h"
#include "Settings/views/ConnectionsPaneModel.h"
#include "Settings/views/PermissionsPane.h"
#include "Settings/views/PermissionsPaneModel.h"
#include "Settings/views/TabsPane.h"
#include "Settings/views/TabsPaneModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using test::PaneScene;

// Searches all descendants of type T and returns the first whose accessible name matches, or null.
// The tests find every control this way instead of by object name.
template <typename T> T* named(QWidget& root, const QString& name) {
    for (T* widget : root.findChildren<T*>()) {
        if (widget->accessibleName() == name) {
            return widget;
        }
    }
    return nullptr;
}

// Each row's text, with " (off)" appended when its box is not checked. An unchecked Shelf row
// reads "Shelf (off)".
QStringList rowsOf(const QListWidget& list) {
    QStringList names;
    for (int row = 0; row < list.count(); ++row) {
        names << list.item(row)->text() + (list.item(row)->checkState() == Qt::Checked
                                               ? QString()
                                               : QStringLiteral(" (off)"));
    }
    return names;
}

// The pane is declared after the model and the model after the scene, so each is built from
// members that already exist. Each preview request is appended to previews_, and the file lookup
// always finds nothing.
class TabsPaneTest : public testing::Test {
protected:
    PaneScene scene_;
    std::vector<WeatherAlert::Kind> previews_;
    TabsPaneModel model_{{scene_.settings, scene_.weather, scene_.defaults, "/home/ada",
                          [](const QString&) { return std::nullopt; },
                          [this](WeatherAlert::Kind kind) { previews_.push_back(kind); }}};
    TabsPane pane_{model_};
};

TEST_F(TabsPaneTest, TheListSwitchesTabsAndFollowsOrdersMadeElsewhere) {
    QListWidget& list = *pane_.tabList();
    EXPECT_EQ(rowsOf(list),
              (QStringList{"Media", "System", "Shelf", "Today", "Weather", "Activity"}));
    // Row 2 is Shelf, so only "shelf" ends up hidden.
    list.item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(scene_.settings.hiddenTabNames(), QStringList{"shelf"});

    // A reorder made straight on the settings rebuilds the rows and keeps Shelf unchecked.
    scene_.settings.setTabOrderNames({"weather", "media", "system", "shelf", "today", "activity"});
    EXPECT_EQ(rowsOf(list),
              (QStringList{"Weather", "Media", "System", "Shelf (off)", "Today", "Activity"}));
}

TEST_F(TabsPaneTest, ADropAndTheKeyboardBothReorderTheTabs) {
    QListWidget& list = *pane_.tabList();
    // What a drop does to the list: the row moves, the settings follow once the view is done.
    ASSERT_TRUE(list.model()->moveRow({}, 0, {}, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(scene_.settings.tabOrderNames(),
              (QStringList{"system", "shelf", "media", "today", "weather", "activity"}));

    // Row 4 is Weather. Alt+Up swaps it with Today above it, and the selection moves along to row
    // 3.
    list.setCurrentRow(4);
    QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(scene_.settings.tabOrderNames(),
              (QStringList{"system", "shelf", "media", "weather", "today", "activity"}));
    EXPECT_EQ(list.currentRow(), 3);
    // The button acts on the current row 3, so Weather goes back to index 4.
    named<QPushButton>(pane_, "Move Down")->click();
    EXPECT_EQ(scene_.settings.tabOrderNames()[4], "weather");
}

TEST_F(TabsPaneTest, TheCityFieldSubmitsAndAnEmptyOneReturnsToTheLocation) {
    scene_.location.state = LocationSource::Authorization::authorized;
    QLineEdit& city = *pane_.cityField();
    EXPECT_EQ(city.placeholderText(), "Current location");
    city.setFocus();
    QTest::keyClicks(&city, "Oslo");
    // Typing alone does not change the city; it is only sent on Return.
    EXPECT_EQ(scene_.weather.city(), "");
    QTest::keyClick(&city, Qt::Key_Return);
    EXPECT_EQ(scene_.weather.city(), "Oslo");

    city.selectAll();
    QTest::keyClick(&city, Qt::Key_Delete);
    // Sending an empty field clears the city, and with location authorized it asks the location
    // source for a position.
    QTest::keyClick(&city, Qt::Key_Return);
    EXPECT_EQ(scene_.weather.city(), "");
    EXPECT_GE(scene_.location.locationRequests, 1);

    // A city set elsewhere shows in the open field.
    scene_.weather.setCity("Bergen");
    EXPECT_EQ(city.text(), "Bergen");
}

TEST_F(TabsPaneTest, EveryPreviewButtonNamesItsKindAndShowsIt) {
    // Buttons are found by the readable alert name, while the callback receives the matching kind
    // in click order.
    QToolButton* hail = named<QToolButton>(pane_, "Thunderstorm with hail");
    QToolButton* cold = named<QToolButton>(pane_, "Extreme cold");
    ASSERT_TRUE(hail && cold);
    hail->click();
    cold->click();
    EXPECT_EQ(previews_, (std::vector{WeatherAlert::Kind::hail, WeatherAlert::Kind::cold}));
}

TEST_F(TabsPaneTest, ARefusedCalendarIsSaidAndAnAcceptedOneListed) {
    QLineEdit* field = named<QLineEdit>(pane_, "New calendar");
    ASSERT_NE(field, nullptr);
    // A non-https link is refused. The reason appears as a label and the field keeps the text so
    // it can be edited.
    field->setText("ftp://example.com/x.ics");
    named<QPushButton>(pane_, "Add calendar")->click();
    EXPECT_NE(named<QLabel>(pane_, "Can't add “ftp://example.com/x.ics”: only https links are "
                                   "fetched."),
              nullptr);
    EXPECT_EQ(field->text(), "ftp://example.com/x.ics");
    // An accepted link clears the field and adds a row whose remove button is named after the URL.
    field->setText("https://example.com/team.ics");
    named<QPushButton>(pane_, "Add calendar")->click();
    EXPECT_EQ(field->text(), "");
    QToolButton* remove = named<QToolButton>(pane_, "Remove https://example.com/team.ics");
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(scene_.defaults.stringList("calendar.sources"), QStringList{});
}

TEST(ConnectionsPaneTest, TheSwitchConnectsAndTheRowSaysSo) {
    PaneScene scene;
    // The .claude folder has to exist under the scratch home before the Claude Code switch can
    // connect.
    std::filesystem::create_directories(scene.home() / ".claude");
    ConnectionsPaneModel model(
        {*scene.center, scene.home(), "/opt/orlet/orlet", "/run/orlet.sock"});
    ConnectionsPane pane(model);
    QCheckBox* claude = named<QCheckBox>(pane, "Claude Code");
    ASSERT_NE(claude, nullptr);
    auto* connected = named<QLabel>(pane, "Connected");
    ASSERT_NE(connected, nullptr);
    EXPECT_TRUE(connected->isHidden());
    // Connecting writes settings.json under the scratch home and reveals both the Connected label
    // and the label naming the changed file. The second click removes the file again.
    claude->click();
    EXPECT_TRUE(claude->isChecked());
    EXPECT_TRUE(std::filesystem::exists(scene.home() / ".claude/settings.json"));
    EXPECT_FALSE(connected->isHidden());
    EXPECT_FALSE(named<QLabel>(pane, "Changes ~/.claude/settings.json")->isHidden());
    claude->click();
    EXPECT_FALSE(std::filesystem::exists(scene.home() / ".claude/settings.json"));
    EXPECT_TRUE(connected->isHidden());
}

TEST(ConnectionsPaneTest, KnownAppsShowTheEmptyTextUntilOneIsKnownAndCanBeForgotten) {
    // The center reads this seeded app when it is built, so the empty text is absent from the
    // start.
    PaneScene scene(R"([{"id":"cli.make","name":"make","allowed":true}])");
    ConnectionsPaneModel model(
        {*scene.center, scene.home(), "/opt/orlet/orlet", "/run/orlet.sock"});
    ConnectionsPane pane(model);
    EXPECT_EQ(named<QLabel>(pane, ConnectionsPaneModel::noAppsText()), nullptr);
    QCheckBox* allow = named<QCheckBox>(pane, "Allow make");
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->isChecked());
    // Unchecking writes allowed = false into the center's stored entry.
    allow->click();
    EXPECT_FALSE(scene.center->knownApps()[0].allowed);
    named<QToolButton>(pane, "Forget make")->click();
    EXPECT_TRUE(scene.center->knownApps().empty());
    // The empty text only appears after queued events run, so the rebuild after Forget is
    // deferred.
    QCoreApplication::processEvents();
    EXPECT_NE(named<QLabel>(pane, ConnectionsPaneModel::noAppsText()), nullptr);
}

TEST(PermissionsPaneTest, TheClipboardSwitchWritesAndFollowsTheTrayMenu) {
    PaneScene scene;
    // Readings come back default-constructed and no desktop is given, so the pane has no settings
    // app to open.
    PermissionsPaneModel model({scene.clipboard,
                                [] { return PermissionsPaneModel::Readings{}; },
                                PermissionsPaneModel::Desktop::none,
                                {},
                                {},
                                {}});
    PermissionsPane pane(model);
    QCheckBox* history = named<QCheckBox>(pane, "Clipboard history");
    ASSERT_NE(history, nullptr);
    // History starts off, so one click turns it on.
    history->click();
    EXPECT_TRUE(scene.clipboard.isEnabled());
    // Switching it off from elsewhere, as the tray menu does, unchecks the open pane's box.
    scene.clipboard.setEnabled(false);
    EXPECT_FALSE(history->isChecked());
    // No desktop settings app: nothing to open.
    EXPECT_TRUE(named<QPushButton>(pane, "Open Settings for Bluetooth")->isHidden());
    EXPECT_FALSE(named<QPushButton>(pane, "Connect Calendar")->isHidden());
}

} // namespace
} // namespace orlet
