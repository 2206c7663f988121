#pragma once

#include "Platform/Menu.h"

namespace orlet {

class KeepAwake;

// The keep-awake entries shared by the tray menu and the cup's context menu: what is on and how
// to turn it off, the three ways to start, and the applications it can wait for.
class AwakeMenuItems {
public:
    // Read from the service's state now; the running applications are listed when their
    // submenu opens. The actions do nothing once the service is gone.
    static Menu of(KeepAwake& keepAwake);
};

} // namespace orlet
