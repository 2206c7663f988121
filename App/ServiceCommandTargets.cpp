/*
 * Forwards each URL command to its service. Each method does nothing, or returns false, when that
 * service is absent, and the has… methods report which services are present.
 */
#include "App/ServiceCommandTargets.h"

#include "Awake/KeepAwake.h"
#include "Settings/Appearance.h"
#include "Today/FocusTimer.h"

namespace orlet {

ServiceCommandTargets::ServiceCommandTargets(Environment environment)
    : env_(std::move(environment)) {}

bool ServiceCommandTargets::hasKeepAwake() const {
    return env_.keepAwake != nullptr;
}

void ServiceCommandTargets::keepAwakeIndefinitely() {
    if (env_.keepAwake) {
        env_.keepAwake->start(KeepAwake::Mode::indefinite());
    }
}

void ServiceCommandTargets::keepAwakeUntil(Clock::Date end) {
    if (env_.keepAwake) {
        env_.keepAwake->start(KeepAwake::Mode::until(end));
    }
}

void ServiceCommandTargets::stopKeepAwake() {
    if (env_.keepAwake) {
        env_.keepAwake->stop();
    }
}

bool ServiceCommandTargets::hasFocusTimer() const {
    return env_.focusTimer != nullptr;
}

void ServiceCommandTargets::startTimer(int minutes) {
    if (env_.focusTimer) {
        env_.focusTimer->startMinutes(minutes);
    }
}

void ServiceCommandTargets::resetTimer() {
    if (env_.focusTimer) {
        env_.focusTimer->stop();
    }
}

bool ServiceCommandTargets::applyLook(const QString& name) {
    if (!env_.appearance) {
        return false;
    }
    for (const Appearance::Preset& preset : Appearance::presets()) {
        // The name must already be lower-case and in NFC. A preset named "Night" matches "night"
        // but not "Night".
        if (preset.name.toLower().normalized(QString::NormalizationForm_C) == name) {
            env_.appearance->apply(preset);
            // The first matching preset is applied and the search stops.
            return true;
        }
    }
    // Also reached when no preset name matches the given name exactly.
    return false;
}

void ServiceCommandTargets::showWelcome() {
    if (env_.showWelcome) {
        env_.showWelcome();
    }
}

} // namespace orlet
