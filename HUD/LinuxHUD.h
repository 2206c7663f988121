#pragma once

#include "HUD/AudioState.h"
#include "HUD/BacklightBrightness.h"
#include "HUD/BluetoothHeadphones.h"
#include "HUD/HUDController.h"
#include "HUD/PulseSystemVolume.h"
#include "HUD/SystemAlertSampler.h"
#include "HUD/UPowerNotifications.h"
#include "HUD/X11MediaKeyTap.h"
#include "Platform/TransientActivity.h"

#include <functional>

struct _XDisplay;

namespace orlet {

class Clock;
class DefaultsStore;

// The HUD as the application runs it: the controller made from the desktop's own parts, the
// X server's key grabs, the user's PulseAudio server (PULSE_SERVER or the default), the
// kernel's backlight, UPower and BlueZ on the system bus and the machine's own counters. A
// part that is missing leaves its values absent. Main thread only; the clock, the defaults and
// the key display must outlive it.
class LinuxHUD {
public:
    // `keyDisplay`: the Xlib connection whose key events reach keyReceived(), with
    // `pickUpKeyEvents` reading what a round trip left queued; none: no key is ever taken.
    LinuxHUD(Clock& clock, DefaultsStore& defaults,
             std::function<void(const TransientActivity&)> showTransient, _XDisplay* keyDisplay,
             std::function<void()> pickUpKeyEvents);
    ~LinuxHUD();
    LinuxHUD(const LinuxHUD&) = delete;
    LinuxHUD& operator=(const LinuxHUD&) = delete;

    HUDController& controller() { return controller_; }
    AudioState& audio() { return audio_; }
    DisplayBrightness& brightness() { return brightness_; }

    // Every key press or release read from the key display.
    void keyReceived(unsigned int keycode, unsigned int state, bool pressed, unsigned long time);
    // Once; later calls do nothing.
    void start();

private:
    // Declared before the controller, which holds references to them and goes first.
    X11MediaKeyTap keyTap_;
    PulseSystemVolume volume_;
    AudioState audio_;
    BacklightBrightness brightness_;
    UPowerNotifications powerNotifications_;
    SystemAlertSampler alertSampler_;
    BluetoothHeadphones headphones_;
    HUDController controller_;
    bool started_ = false;
};

} // namespace orlet
