#pragma once

#include "Platform/NotchTab.h"

namespace orlet {

// The user's settings that the notch reads, each time it needs them; the application hands in
// the settings behind it.
class NotchPreferences {
public:
    virtual ~NotchPreferences() = default;

    // Milliseconds the pointer rests on the closed notch before it opens.
    virtual double hoverDelayMs() const = 0;
    virtual bool haptics() const = 0;
    virtual bool isVisible(NotchTab tab) const = 0;
    // Of the visible tabs in the user's order; media when none is visible.
    virtual NotchTab firstVisibleTab() const = 0;
};

} // namespace orlet
