#pragma once

#include "Notch/PointerSource.h"

#include <QPointF>

namespace orlet {

// Wayland tells no client where the pointer is elsewhere on the desktop: the pointer is known
// only while it is over one of the notch panels, from that panel's enter, motion and leave
// events. Anywhere else it counts as far from every notch, which is all the notch needs.
class WaylandPointerSource : public PointerSource {
public:
    // What position() says while the pointer is over no panel.
    static constexpr Point nowhere{-1.0e6, -1.0e6};

    Point position() const override { return position_; }
    bool start() override;
    void stop() override;

    // From the panels. `panel` tells panels apart; `frame` is the panel's own (bottom-left
    // coordinates) and `local` the pointer in the panel's pixels, from its top left.
    void entered(const void* panel, const Rect& frame, QPointF local);
    void moved(const void* panel, const Rect& frame, QPointF local);
    void left(const void* panel);

    // The panel the pointer is over, if any.
    const void* panel() const { return panel_; }

    static Point toNotch(const Rect& frame, QPointF local);

private:
    void report();

    bool started_ = false;
    const void* panel_ = nullptr;
    Point position_ = nowhere;
};

} // namespace orlet
