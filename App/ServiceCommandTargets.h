#pragma once

#include "Notch/URLCommandTargets.h"

#include <functional>

namespace orlet {

class Appearance;
class FocusTimer;
class KeepAwake;

// The services behind the "orlet:" commands: keep-awake, the focus timer, the appearance's
// presets and the welcome window. Any of them may be left out; its commands then do nothing.
class ServiceCommandTargets : public URLCommandTargets {
public:
    struct Environment {
        KeepAwake* keepAwake = nullptr;
        FocusTimer* focusTimer = nullptr;
        Appearance* appearance = nullptr;
        std::function<void()> showWelcome;
    };

    explicit ServiceCommandTargets(Environment environment);

    bool hasKeepAwake() const override;
    void keepAwakeIndefinitely() override;
    void keepAwakeUntil(Clock::Date end) override;
    void stopKeepAwake() override;
    bool hasFocusTimer() const override;
    void startTimer(int minutes) override;
    void resetTimer() override;
    bool applyLook(const QString& name) override;
    void showWelcome() override;

private:
    Environment env_;
};

} // namespace orlet
