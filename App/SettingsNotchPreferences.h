/*
 * Adapts AppSettings to the NotchPreferences interface: each override forwards to the setting of
 * the same name, so the notch reads the current value on every call and keeps no copy of its own.
 */
#pragma once

#include "Notch/NotchPreferences.h"
#include "Settings/AppSettings.h"

namespace orlet {

// The user's settings as the notch reads them.
class SettingsNotchPreferences : public NotchPreferences {
public:
    explicit SettingsNotchPreferences(const AppSettings& settings) : settings_(settings) {}

    double hoverDelayMs() const override { return settings_.hoverDelayMs(); }
    bool haptics() const override { return settings_.haptics(); }
    bool isVisible(NotchTab tab) const override { return settings_.isVisible(tab); }
    NotchTab firstVisibleTab() const override { return settings_.firstVisibleTab(); }

private:
    // A reference, so the AppSettings passed in must outlive this object.
    const AppSettings& settings_;
};

} // namespace orlet
