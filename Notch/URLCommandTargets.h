#pragma once

#include "Platform/Clock.h"

#include <QString>

namespace orlet {

// What the "orlet:" commands reach beyond the notch itself, filled in by the application. A
// target the application lacks is reported absent, and only its own commands are ignored.
class URLCommandTargets {
public:
    virtual ~URLCommandTargets() = default;

    virtual bool hasKeepAwake() const = 0;
    virtual void keepAwakeIndefinitely() = 0;
    virtual void keepAwakeUntil(Clock::Date end) = 0;
    virtual void stopKeepAwake() = 0;

    virtual bool hasFocusTimer() const = 0;
    // `minutes` whole minutes labelled "Timer".
    virtual void startTimer(int minutes) = 0;
    // Cancels the count-down; the timer's owner hears of it even when it was idle.
    virtual void resetTimer() = 0;

    // Applies the first appearance preset whose lower-cased name equals `name` (lower-cased,
    // in Unicode normal form C); false when none does.
    virtual bool applyLook(const QString& name) = 0;
    virtual void showWelcome() = 0;
};

} // namespace orlet
