#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

// One entry of a menu, as plain data: the tray menu and the context menus are built as these and
// tested without a window; one place turns them into the desktop's menus.
struct MenuItem {
    enum class Kind { Action, Separator, Submenu };

    Kind kind = Kind::Action;
    QString title;
    bool enabled = true;
    std::optional<bool> checked; ///< absent: not a check item
    QString shortcut;            ///< portable key text, "Ctrl+Q"; empty for none
    std::function<void()> action;
    std::vector<MenuItem> items;                 ///< a submenu's entries
    std::function<std::vector<MenuItem>()> fill; ///< a submenu built each time it opens

    static MenuItem separator();
    static MenuItem submenu(QString title, std::vector<MenuItem> items);
    // A submenu whose entries are asked for when it opens (running applications change).
    static MenuItem lazySubmenu(QString title, std::function<std::vector<MenuItem>()> fill);
};

using Menu = std::vector<MenuItem>;

// The menu as lines, for tests and logs: "Open", "-", "[x] Show on All Displays",
// "Quit Orlet\tCtrl+Q", "(disabled) On: Until 14:05", "> Keep Awake" followed by its entries
// indented by two spaces.
QStringList outline(const Menu& menu);

// Runs the action of the entry reached by `path` of titles ("Keep Awake", "Turn Off Keep Awake");
// false when no enabled action entry has that path.
bool trigger(const Menu& menu, const QStringList& path);

} // namespace orlet
