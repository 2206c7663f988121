/*
 * Builds menu entries and reads menus as plain data. outline writes each entry as a line and
 * recurses into submenus; trigger follows a path of titles to an action. Both take a submenu's
 * entries from entriesOf.
 */
#include "Platform/Menu.h"

#include <utility>

namespace orlet {

MenuItem MenuItem::separator() {
    MenuItem item;
    item.kind = Kind::Separator;
    return item;
}

MenuItem MenuItem::submenu(QString title, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = Kind::Submenu;
    item.title = std::move(title);
    item.items = std::move(items);
    return item;
}

MenuItem MenuItem::lazySubmenu(QString title, std::function<std::vector<MenuItem>()> fill) {
    MenuItem item;
    item.kind = Kind::Submenu;
    item.title = std::move(title);
    item.fill = std::move(fill);
    return item;
}

namespace {

Menu entriesOf(const MenuItem& submenu) {
    // A fill function wins over stored items and runs again on each call, so an outline or a
    // trigger sees the entries as they are at that moment.
    return submenu.fill ? submenu.fill() : submenu.items;
}

void appendOutline(const Menu& menu, const QString& indent, QStringList& lines) {
    for (const MenuItem& item : menu) {
        if (item.kind == MenuItem::Kind::Separator) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent;
        // Prefixes come in this order: a disabled, checked item "A" with shortcut "Ctrl+A", one
        // level down, reads "  (disabled) [x] A\tCtrl+A".
        if (!item.enabled) {
            line += QStringLiteral("(disabled) ");
        }
        if (item.kind == MenuItem::Kind::Submenu) {
            line += QStringLiteral("> ");
        } else if (item.checked.has_value()) {
            line += *item.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        }
        line += item.title;
        if (!item.shortcut.isEmpty()) {
            line += QLatin1Char('\t') + item.shortcut;
        }
        lines << line;
        if (item.kind == MenuItem::Kind::Submenu) {
            // Disabled submenus are listed together with their entries.
            appendOutline(entriesOf(item), indent + QStringLiteral("  "), lines);
        }
    }
}

} // namespace

QStringList outline(const Menu& menu) {
    QStringList lines;
    appendOutline(menu, QString(), lines);
    return lines;
}

bool trigger(const Menu& menu, const QStringList& path) {
    if (path.isEmpty()) {
        return false;
    }
    for (const MenuItem& item : menu) {
        if (item.kind == MenuItem::Kind::Separator || item.title != path.front() || !item.enabled) {
            continue;
        }
        if (item.kind == MenuItem::Kind::Submenu) {
            // The first enabled submenu with the title decides the result; a path that ends at a
            // submenu reaches the empty-path check and gives false.
            return trigger(entriesOf(item), path.mid(1));
        }
        if (path.size() == 1 && item.action) {
            item.action();
            return true;
        }
    }
    return false;
}

} // namespace orlet
