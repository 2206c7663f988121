/*
 * Builds the keep-awake menu from a KeepAwake's state at call time. When it is active, the menu
 * opens with a disabled status line and an off action; then come the start choices and a lazy
 * submenu of running apps. Every action holds a QPointer to the service and does nothing once the
 * service is gone.
 */
#include "Awake/AwakeMenuItems.h"

#include "Awake/KeepAwake.h"

#include <QCoreApplication>
#include <QPointer>

namespace orlet {
namespace {

MenuItem action(QString title, std::function<void()> run) {
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(run);
    return item;
}

QString tr(const char* text) {
    return QCoreApplication::translate("AwakeMenuItems", text);
}

} // namespace

Menu AwakeMenuItems::of(KeepAwake& keepAwake) {
    // A QPointer becomes null once the KeepAwake is deleted, so the copies captured below never
    // call into a destroyed service.
    const QPointer<KeepAwake> service(&keepAwake);
    Menu menu;
    if (keepAwake.isActive()) {
        MenuItem state;
        state.title = tr("On: ") + keepAwake.label();
        state.enabled = false; // a line of text, not a choice
        menu.push_back(std::move(state));
        menu.push_back(action(tr("Turn Off Keep Awake"), [service] {
            if (service) {
                service->stop();
            }
        }));
        menu.push_back(MenuItem::separator());
    }
    menu.push_back(action(tr("Keep Awake Until I Turn It Off"), [service] {
        if (service) {
            service->startIndefinite();
        }
    }));
    // Returns a fresh action for each duration; for example, startFor(3600) calls
    // service->startFor(3600) when chosen.
    const auto startFor = [service](int seconds) {
        return [service, seconds] {
            if (service) {
                service->startFor(seconds);
            }
        };
    };
    menu.push_back(action(tr("Keep Awake for 1 Hour"), startFor(3600)));
    menu.push_back(action(tr("Keep Awake for 3 Hours"), startFor(10800)));
    menu.push_back(MenuItem::lazySubmenu(tr("Keep Awake While an App Runs"), [service] {
        Menu apps;
        if (!service) {
            return apps;
        }
        // Read each time the submenu opens; the app is copied into its action, so its pid and name
        // outlive this list.
        for (const RunningApp& app : service->runningApps()) {
            apps.push_back(action(app.name, [service, app] {
                if (service) {
                    service->start(KeepAwake::Mode::whileRunning(app.pid, app.name));
                }
            }));
        }
        return apps;
    }));
    return menu;
}

} // namespace orlet
