#pragma once

#include "Platform/Geometry.h"

#include <functional>
#include <optional>

namespace orlet {

// Where the pointer is, anywhere on the desktop, and word each time it moves.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual Point position() const = 0; ///< bottom-left coordinates
    virtual bool start() = 0;           ///< false when movements cannot be watched
    virtual void stop() = 0;
    // Whether every movement is reported, so the pointer is seen leaving the notch. Under
    // Xwayland movements over native Wayland windows never reach an X client.
    virtual bool seesLeaving() const { return true; }
    // Where the pointer is when it is over a window this process can see into; nothing when it
    // is not (under Xwayland, over a native Wayland window, where the server keeps the last
    // position it saw).
    virtual std::optional<Point> seenPosition() const { return position(); }
    std::function<void()> onMove; ///< runs on the main thread
};

} // namespace orlet
