/*
 * Follows the pointer over the notch panels through their enter, motion and leave events, keeps
 * its position in the notch's bottom-up coordinates, and calls onMove after each change while
 * started; stop() only silences the callback, so position() stays current.
 */
#include "Wayland/WaylandPointerSource.h"

namespace orlet {

bool WaylandPointerSource::start() {
    started_ = true;
    return true;
}

void WaylandPointerSource::stop() {
    started_ = false;
}

// Flips the y axis: local (10, 5) on a frame at (100, 800) with height 30 gives (110, 825).
Point WaylandPointerSource::toNotch(const Rect& frame, QPointF local) {
    return {frame.x + local.x(), frame.y + frame.height - local.y()};
}

void WaylandPointerSource::entered(const void* panel, const Rect& frame, QPointF local) {
    panel_ = panel;
    position_ = toNotch(frame, local);
    report();
}

void WaylandPointerSource::moved(const void* panel, const Rect& frame, QPointF local) {
    // Motion belongs to the surface last entered; a late one from another is stale.
    if (panel != panel_) {
        return;
    }
    position_ = toNotch(frame, local);
    report();
}

void WaylandPointerSource::left(const void* panel) {
    if (panel != panel_) {
        return;
    }
    panel_ = nullptr;
    position_ = nowhere;
    report();
}

void WaylandPointerSource::report() {
    if (started_ && onMove) {
        onMove();
    }
}

} // namespace orlet
