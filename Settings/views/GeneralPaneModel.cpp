/*
 * Adapts AppSettings and two notch-owned switches to the General pane. Settings signals are
 * forwarded as they are. The notch switches go through optional get and set callbacks, reading
 * false and ignoring writes when absent. The hover delay is stored in milliseconds but exposed as
 * a slider step.
 */
#include "Settings/views/GeneralPaneModel.h"

#include "Settings/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace orlet {

GeneralPaneModel::GeneralPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    connect(&env_.settings, &AppSettings::launchAtLoginChanged, this,
            &GeneralPaneModel::launchAtLoginChanged);
    connect(&env_.settings, &AppSettings::showMenuBarIconChanged, this,
            &GeneralPaneModel::showMenuBarIconChanged);
    connect(&env_.settings, &AppSettings::hoverDelayMsChanged, this,
            &GeneralPaneModel::hoverDelayChanged);
}

// NaN or infinite delays are treated as 150 ms, i.e. step 3. Otherwise the value rounds to the
// nearest step and is clamped, e.g. 620 → 12.4 → 12, and -30 → -0.6 → -1 → 0.
int GeneralPaneModel::stepFor(double milliseconds) {
    if (!std::isfinite(milliseconds)) {
        return stepFor(150);
    }
    return std::clamp(static_cast<int>(std::lround(milliseconds / hoverStepMs)), 0, hoverSteps);
}

bool GeneralPaneModel::launchAtLogin() const {
    return env_.settings.launchAtLogin();
}

void GeneralPaneModel::setLaunchAtLogin(bool enabled) {
    env_.settings.setLaunchAtLogin(enabled);
    // A refused change leaves the switch where the login item really is.
    if (launchAtLogin() != enabled) {
        emit launchAtLoginChanged();
    }
}

bool GeneralPaneModel::showMenuBarIcon() const {
    return env_.settings.showMenuBarIcon();
}

void GeneralPaneModel::setShowMenuBarIcon(bool shown) {
    env_.settings.setShowMenuBarIcon(shown);
}

bool GeneralPaneModel::showOnAllDisplays() const {
    // Without a getter the switch reads as off.
    return env_.showOnAllDisplays.get ? env_.showOnAllDisplays.get() : false;
}

void GeneralPaneModel::setShowOnAllDisplays(bool value) {
    if (env_.showOnAllDisplays.set) {
        env_.showOnAllDisplays.set(value);
    }
}

bool GeneralPaneModel::demoLiveActivity() const {
    return env_.demoLiveActivity.get ? env_.demoLiveActivity.get() : false;
}

void GeneralPaneModel::setDemoLiveActivity(bool value) {
    if (env_.demoLiveActivity.set) {
        env_.demoLiveActivity.set(value);
    }
}

int GeneralPaneModel::hoverStep() const {
    return stepFor(env_.settings.hoverDelayMs());
}

void GeneralPaneModel::setHoverStep(int step) {
    // For example, step 3 writes 150 ms, and step 20 is clamped to 12 and writes 600.
    env_.settings.setHoverDelayMs(std::clamp(step, 0, hoverSteps) * hoverStepMs);
}

QString GeneralPaneModel::hoverDelayText() const {
    // The stored value, also one written elsewhere between the slider's steps.
    return QStringLiteral("%1 ms").arg(std::lround(env_.settings.hoverDelayMs()));
}

} // namespace orlet
