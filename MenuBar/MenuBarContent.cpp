/*
 * Builds the application menu as MenuItem values whose actions read and flip state held by the
 * notch coordinator and keep-awake. The constructor forwards their change signals to changed().
 * Titles and check marks are fixed when items() runs, so a menu on screen needs items() called
 * again to reflect new state.
 */
#include "MenuBar/MenuBarContent.h"

#include "Awake/AwakeMenuItems.h"
#include "Awake/KeepAwake.h"
#include "Notch/NotchCoordinator.h"

#include <QPointer>

namespace orlet {
namespace {

// Fills in a plain entry. The shortcut stays empty unless one is given.
MenuItem action(QString title, std::function<void()> run, QString shortcut = {}) {
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(run);
    item.shortcut = std::move(shortcut);
    return item;
}

} // namespace

MenuBarContent::MenuBarContent(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    connect(&env_.coordinator, &NotchCoordinator::demoLiveActivityChanged, this,
            &MenuBarContent::changed);
    connect(&env_.coordinator, &NotchCoordinator::showOnAllDisplaysChanged, this,
            &MenuBarContent::changed);
    connect(&env_.keepAwake, &KeepAwake::modeChanged, this, &MenuBarContent::changed);
}

void MenuBarContent::toggleNotch() {
    NotchWindowController* primary = env_.coordinator.primaryController();
    if (primary == nullptr) {
        return;
    }
    NotchViewModel& notch = primary->model();
    // Any phase other than expanded leads to expand().
    if (notch.phase() == NotchViewModel::Phase::expanded) {
        notch.collapse();
    } else {
        notch.expand();
    }
}

Menu MenuBarContent::items() {
    // The menu's actions may run after this object is gone (a menu closing at quit).
    const QPointer<MenuBarContent> self(this);
    // The actions hold guarded pointers and check them before use, instead of assuming the
    // coordinator outlives the menu.
    const QPointer<NotchCoordinator> coordinator(&env_.coordinator);
    Menu menu;
    menu.push_back(action(tr("Toggle Notch"), [self] {
        if (self) {
            self->toggleNotch();
        }
    }));
    menu.push_back(
        MenuItem::submenu(env_.keepAwake.isActive() ? tr("Keep Awake: On") : tr("Keep Awake"),
                          AwakeMenuItems::of(env_.keepAwake)));

    // The new value is read from the coordinator when clicked, not from the checked state captured
    // at build time, so a stale menu still flips the current state.
    MenuItem demo = action(tr("Demo Live Activity"), [coordinator] {
        if (coordinator) {
            coordinator->setDemoLiveActivity(!coordinator->demoLiveActivity());
        }
    });
    demo.checked = env_.coordinator.demoLiveActivity();
    menu.push_back(std::move(demo));
    MenuItem allDisplays = action(tr("Show on All Displays"), [coordinator] {
        if (coordinator) {
            coordinator->setShowOnAllDisplays(!coordinator->showOnAllDisplays());
        }
    });
    allDisplays.checked = env_.coordinator.showOnAllDisplays();
    menu.push_back(std::move(allDisplays));
    menu.push_back(MenuItem::separator());

    // An empty std::function tests false, so the entry is left out altogether.
    if (env_.checkForUpdates) {
        menu.push_back(action(tr("Check for Updates…"), env_.checkForUpdates));
    }
    menu.push_back(action(tr("Settings…"), env_.openSettings, QStringLiteral("Ctrl+,")));
    menu.push_back(action(tr("Quit Orlet"), env_.quit, QStringLiteral("Ctrl+Q")));
    return menu;
}

} // namespace orlet
