/*
 * Keeps four boolean switches in the defaults store, indexed by `Which`, and derives a three-way
 * status from two of them and the HUD controller's grab state. A write goes to the defaults first
 * and then to `applyPreferences`. The store's `changed` signal is filtered to these four keys and
 * becomes `switchesChanged` plus a status check. The controller's replacing signal also triggers
 * that check, and `statusChanged` fires only when the status differs from the last one sent.
 */
#include "Settings/views/HUDPaneModel.h"

#include "HUD/HUDController.h"
#include "Platform/DefaultsStore.h"

namespace orlet {

namespace {

// Entries must stay in the order of `Which`, since `info` indexes this array by the enum's integer
// value; the third field is the value used while a key is unset.
const std::array<HUDPaneModel::Switch, 4> switches{{
    {"hud.show", "Show volume and brightness in the notch", true},
    {"hud.replaceSystem", "Hide the system HUD", false},
    {"alerts.enabled", "Warn about high CPU, low disk space and low battery", true},
    {"airpods.enabled", "Show AirPods and headphone battery when they connect", false},
}};

} // namespace

HUDPaneModel::HUDPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(environment) {
    connect(&env_.defaults, &DefaultsStore::changed, this, &HUDPaneModel::keyChanged);
    connect(&env_.hud, &HUDController::isReplacingSystemHUDChanged, this,
            &HUDPaneModel::notifyStatus);
    // Seeds the last-sent status, so the first `notifyStatus` does not emit a change that never
    // happened.
    notifiedStatus_ = status();
}

void HUDPaneModel::notifyStatus() {
    if (status() != notifiedStatus_) {
        notifiedStatus_ = status();
        emit statusChanged();
    }
}

const HUDPaneModel::Switch& HUDPaneModel::info(Which which) {
    return switches[static_cast<std::size_t>(which)];
}

bool HUDPaneModel::value(Which which) const {
    const Switch& s = info(which);
    // An unset key reads as the table's fallback: for example, "hud.show" unset gives true and
    // "hud.replaceSystem" unset gives false.
    return env_.defaults.boolValue(QLatin1String(s.key)).value_or(s.fallback);
}

void HUDPaneModel::setValue(Which which, bool on) {
    env_.defaults.set(QLatin1String(info(which).key), on);
    env_.hud.applyPreferences();
}

// Keys outside the four switches are ignored; the first match emits and returns.
void HUDPaneModel::keyChanged(const QString& key) {
    for (const Switch& s : switches) {
        if (key == QLatin1String(s.key)) {
            emit switchesChanged();
            notifyStatus();
            return;
        }
    }
}

HUDPaneModel::Status HUDPaneModel::status() const {
    // Example: show on and replace off gives `Hidden`; both on while the controller is not
    // replacing gives `KeysHeldElsewhere`.
    if (!showHUD() || !replaceSystem()) {
        return Status::Hidden;
    }
    return env_.hud.isReplacingSystemHUD() ? Status::Active : Status::KeysHeldElsewhere;
}

QString HUDPaneModel::statusText() const {
    switch (status()) {
    case Status::Hidden:
        return {};
    case Status::Active:
        return QStringLiteral("Active: Orlet handles the volume and brightness keys");
    case Status::KeysHeldElsewhere:
        return QStringLiteral("Another program holds the volume and brightness keys.");
    }
    return {};
}

} // namespace orlet
