#include "App/WidgetMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace orlet {

void WidgetMenu::fill(QMenu& target, const Menu& menu) {
    target.clear();
    for (const MenuItem& item : menu) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            target.addSeparator();
            break;
        case MenuItem::Kind::Submenu: {
            QMenu* submenu = target.addMenu(item.title);
            submenu->setEnabled(item.enabled);
            if (item.fill) {
                // Asked again on each opening: the entries may have changed since.
                QObject::connect(
                    submenu, &QMenu::aboutToShow, submenu,
                    [submenu, fill = item.fill] { WidgetMenu::fill(*submenu, fill()); });
            } else {
                fill(*submenu, item.items);
            }
            break;
        }
        case MenuItem::Kind::Action: {
            QAction* action = target.addAction(item.title);
            action->setEnabled(item.enabled);
            if (item.checked.has_value()) {
                action->setCheckable(true);
                action->setChecked(*item.checked);
            }
            if (!item.shortcut.isEmpty()) {
                action->setShortcut(
                    QKeySequence::fromString(item.shortcut, QKeySequence::PortableText));
            }
            if (item.action) {
                // Run once the menu is gone: the action may rebuild or delete the very menu that
                // is closing, and a menu deletes itself (with this action) on closing.
                QObject::connect(action, &QAction::triggered, action, [run = item.action] {
                    QTimer::singleShot(0, QCoreApplication::instance(), run);
                });
            }
            break;
        }
        }
    }
}

void WidgetMenu::popup(const Menu& menu, QPoint position) {
    if (menu.empty()) {
        return;
    }
    auto* shown = new QMenu; // deleted on close
    shown->setAttribute(Qt::WA_DeleteOnClose);
    fill(*shown, menu);
    shown->popup(position);
}

void WidgetMenu::popupAtPointer(const Menu& menu) {
    popup(menu, QCursor::pos());
}

} // namespace orlet
