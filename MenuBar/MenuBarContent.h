#pragma once

#include "Platform/Menu.h"

#include <QObject>
#include <functional>

namespace orlet {

class KeepAwake;
class NotchCoordinator;

// The application menu of the tray icon (and of the notch where no tray shows): the notch, keep
// awake, the two display toggles, settings and quitting. It holds no state: every entry reads
// or writes the coordinator's or keep-awake's, read anew each time the menu is built.
class MenuBarContent : public QObject {
    Q_OBJECT

public:
    struct Environment {
        NotchCoordinator& coordinator;
        KeepAwake& keepAwake;
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Empty while there is no updater: its entry is left out rather than disabled.
        std::function<void()> checkForUpdates;
    };

    explicit MenuBarContent(Environment environment, QObject* parent = nullptr);

    Menu items();

    // Opens the primary display's notch, or closes it when open; nothing without a notch.
    void toggleNotch();

signals:
    // Something an entry shows changed: a menu on screen should be built again.
    void changed();

private:
    Environment env_;
};

} // namespace orlet
