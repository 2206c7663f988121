/*
 * Wires the Linux parts into one HUDController. Members declared ahead of the controller are
 * handed to it by reference. The power, alert and headphone monitors are made here and passed in
 * as owned pointers.
 */
#include "HUD/LinuxHUD.h"

#include "Platform/StatFormat.h"
#include "System/BatterySampler.h"

namespace orlet {

LinuxHUD::LinuxHUD(Clock& clock, DefaultsStore& defaults,
                   std::function<void(const TransientActivity&)> showTransient,
                   _XDisplay* keyDisplay, std::function<void()> pickUpKeyEvents)
    : keyTap_(keyDisplay, std::move(pickUpKeyEvents)), volume_(clock), audio_(volume_),
      alertSampler_(clock),
      controller_(HUDController::Environment{
          clock, defaults, std::move(showTransient), keyTap_, volume_, audio_, brightness_,
          // The battery as the rest of the application reads it: UPower, else /sys.
          std::make_unique<PowerMonitor>([sampler = BatterySampler()] { return sampler.sample(); },
                                         powerNotifications_),
          std::make_unique<AlertMonitor>(clock, alertSampler_, &StatFormat::storage),
          std::make_unique<AirPodsMonitor>(clock, defaults, headphones_)}) {}

LinuxHUD::~LinuxHUD() = default;

void LinuxHUD::keyReceived(unsigned int keycode, unsigned int state, bool pressed,
                           unsigned long time) {
    // Only forwards the event; this class does no key handling of its own.
    keyTap_.received(keycode, state, pressed, time);
}

void LinuxHUD::start() {
    // This object keeps its own flag, so the guard does not depend on how the controller treats a
    // second start().
    if (started_) {
        return;
    }
    started_ = true;
    controller_.start();
}

} // namespace orlet
