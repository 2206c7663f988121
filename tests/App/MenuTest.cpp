/*
 * Checks the menu data, its text outline and its path-based trigger, then the conversion of that
 * data into a desktop QMenu, and finally the tracking of open menus. The sample builder gives the
 * first three tests one menu with every kind of entry. Its callbacks record into `ran`, and its
 * lazy builder counts its runs in `fills`, so the tests can tell which action ran and when the
 * lazy submenu was built. The tracking test pops up real QMenus and checks the exact sequence of
 * open and closed reports.
 */
#include "Platform/Menu.h"

#include "App/MenuTracking.h"
#include "App/WidgetMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

// With the default empty `run` the entry has no action, and trigger reports such an entry as
// unable to run.
MenuItem action(QString title, std::function<void()> run = {}) {
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(run);
    return item;
}

// The entry is built without an action, so the "Show on All Displays" toggle cannot be triggered.
MenuItem check(QString title, bool checked) {
    MenuItem item = action(std::move(title));
    item.checked = checked;
    return item;
}

// A menu with every kind of entry; `fills` counts how often the lazy submenu was built.
Menu sample(std::vector<QString>& ran, int& fills) {
    // The callbacks hold references to the caller's `ran` and `fills`, so the returned Menu must
    // not outlive them.
    MenuItem quit = action(QStringLiteral("Quit Orlet"), [&ran] { ran.push_back("quit"); });
    quit.shortcut = QStringLiteral("Ctrl+Q");
    MenuItem off = action(QStringLiteral("On: Until 14:05"));
    off.enabled = false;
    return {
        MenuItem::submenu(
            QStringLiteral("Keep Awake"),
            {off, action(QStringLiteral("Turn Off"), [&ran] { ran.push_back("off"); })}),
        MenuItem::lazySubmenu(QStringLiteral("Apps"),
                              [&ran, &fills] {
                                  // The count goes up before the title is made, so the first build
                                  // is "Editor 1" and the second "Editor 2", as the widget test
                                  // expects.
                                  ++fills;
                                  return Menu{action(QStringLiteral("Editor %1").arg(fills),
                                                     [&ran] { ran.push_back("app"); })};
                              }),
        check(QStringLiteral("Show on All Displays"), true),
        MenuItem::separator(),
        quit,
    };
}

TEST(Menu, OutlineShowsKindsStatesAndShortcuts) {
    std::vector<QString> ran;
    int fills = 0;
    // The outline builds the lazy submenu to list it. It marks submenus with "> ", indents their
    // children by two spaces, and prefixes "(disabled) " and "[x] ". A separator is "-", and a tab
    // comes before a shortcut.
    EXPECT_EQ(outline(sample(ran, fills)),
              (QStringList{"> Keep Awake", "  (disabled) On: Until 14:05", "  Turn Off", "> Apps",
                           "  Editor 1", "[x] Show on All Displays", "-", "Quit Orlet\tCtrl+Q"}));
}

TEST(Menu, TriggerFollowsThePathAndSkipsWhatCannotRun) {
    std::vector<QString> ran;
    int fills = 0;
    const Menu menu = sample(ran, fills);
    struct Case {
        QStringList path;
        bool runs;
        QString ran;
    };
    const Case cases[] = {
        {{"Quit Orlet"}, true, "quit"},
        {{"Keep Awake", "Turn Off"}, true, "off"},
        {{"Apps", "Editor 1"}, true, "app"},            // a lazy submenu is built to be searched
        {{"Keep Awake", "On: Until 14:05"}, false, ""}, // disabled
        {{"Show on All Displays"}, false, ""},          // no action
        {{"Keep Awake"}, false, ""},                    // a submenu is not an action
        {{"Nothing"}, false, ""},
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        ran.clear();
        // Clearing `ran` first means `ran.front()` shows only this case's action. The path joined
        // with '/' names a failing case.
        EXPECT_EQ(trigger(menu, c.path), c.runs) << c.path.join('/').toStdString();
        EXPECT_EQ(ran.empty() ? QString() : ran.front(), c.ran) << c.path.join('/').toStdString();
    }
}

TEST(WidgetMenu, BuildsTheDesktopMenuFromTheData) {
    std::vector<QString> ran;
    int fills = 0;
    QMenu menu;
    // The data is converted into QActions and submenus on this QMenu.
    WidgetMenu::fill(menu, sample(ran, fills));
    const auto actions = menu.actions();
    // The five entries are the submenu, the lazy submenu, the check, the separator and Quit.
    ASSERT_EQ(actions.size(), 5);
    ASSERT_NE(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->text(), "Keep Awake");
    EXPECT_FALSE(actions[0]->menu()->actions()[0]->isEnabled());
    EXPECT_TRUE(actions[2]->isCheckable());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_TRUE(actions[3]->isSeparator());
    // The shortcut text "Ctrl+Q" must come out as the key sequence Ctrl plus Q.
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The lazy submenu is built on each opening, not before.
    QMenu* apps = actions[1]->menu();
    ASSERT_NE(apps, nullptr);
    // Filling the QMenu does not call the lazy builder.
    EXPECT_EQ(fills, 0);
    // Emitting aboutToShow stands for opening the submenu. Each opening rebuilds it and replaces
    // the old entries, so after two openings there is one entry, "Editor 2".
    emit apps->aboutToShow();
    emit apps->aboutToShow();
    EXPECT_EQ(fills, 2);
    ASSERT_EQ(apps->actions().size(), 1);
    EXPECT_EQ(apps->actions()[0]->text(), "Editor 2");

    // An action runs once the event loop is back, after the menu it came from was deleted.
    actions[4]->trigger();
    // The trigger is deferred, so nothing has run yet. `menu.clear()` then deletes the actions
    // before the event loop runs the callback.
    EXPECT_TRUE(ran.empty());
    menu.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<QString>{"quit"});
}

TEST(MenuTracking, OpenWhileAnyMenuShowsUntilTheLastGoes) {
    std::vector<bool> changes;
    // The callback gets true when the first tracked menu shows and false when the last one goes.
    MenuTracking tracking([&changes](bool open) { changes.push_back(open); });
    QMenu first;
    first.addAction(QStringLiteral("One"));
    auto second = std::make_unique<QMenu>();
    second->addAction(QStringLiteral("Two"));

    first.popup({10, 10});
    second->popup({40, 40});
    EXPECT_TRUE(tracking.isOpen());
    first.hide();
    EXPECT_TRUE(tracking.isOpen()); // the second is still on screen
    // The menu is deleted without being hidden, so tracking must notice the destruction itself.
    second.reset();                 // deleted while shown
    EXPECT_FALSE(tracking.isOpen());
    // Only two changes are reported. The second popup and the first hide do not change the open
    // state.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // Other widgets showing do not count.
    QWidget plain;
    // A plain QWidget being shown must neither open the tracking nor add a change.
    plain.show();
    EXPECT_FALSE(tracking.isOpen());
    EXPECT_EQ(changes.size(), 2u);
}

} // namespace
} // namespace orlet
