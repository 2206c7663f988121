#pragma once

#include "Platform/Menu.h"

#include <QPoint>

class QMenu;

namespace orlet {

// Turns menu data into the desktop's own menus (Qt Widgets, styled by the platform theme).
class WidgetMenu {
public:
    // Replaces `target`'s entries with `menu`'s. Lazy submenus are built again each time they
    // open; every action keeps its own copy of what it runs, so the data may go away.
    static void fill(QMenu& target, const Menu& menu);
    // Shows `menu` at `position` (global, logical pixels) until an entry is chosen or the menu
    // is dismissed; the menu deletes itself afterwards. An empty menu shows nothing.
    static void popup(const Menu& menu, QPoint position);
    // The same at the pointer.
    static void popupAtPointer(const Menu& menu);
};

} // namespace orlet
