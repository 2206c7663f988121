/*
 * Backs the keep-awake cup button. Each property is read live from the KeepAwake service, and
 * every modeChanged from the service is passed on as changed, so all four bindings re-read
 * together. A left click switches between off and on-until-turned-off, and a right click hands the
 * service's menu entries to popupMenu.
 */
#include "Awake/views/AwakeButtonModel.h"

#include "Awake/AwakeMenuItems.h"
#include "Awake/KeepAwake.h"
#include "Style/StatColor.h"

namespace orlet {

AwakeButtonModel::AwakeButtonModel(KeepAwake& keepAwake, QObject* parent)
    : QObject(parent), keepAwake_(keepAwake) {
    // The model keeps no state of its own, so this forwarding is the only thing that keeps on,
    // symbol, color and help current.
    connect(&keepAwake_, &KeepAwake::modeChanged, this, &AwakeButtonModel::changed);
}

bool AwakeButtonModel::isOn() const {
    return keepAwake_.isActive();
}

QString AwakeButtonModel::symbol() const {
    return isOn() ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("cup.and.saucer");
}

QColor AwakeButtonModel::color() const {
    return isOn() ? StatColor::amber() : QColor::fromRgbF(1, 1, 1, 0.6f);
}

QString AwakeButtonModel::help() const {
    // The label comes from the service, as in "Keep awake: Until turned off (click to turn off)".
    return isOn() ? tr("Keep awake: %1 (click to turn off)").arg(keepAwake_.label())
                  : tr("Keep awake (right-click for options)");
}

void AwakeButtonModel::toggle() {
    if (isOn()) {
        keepAwake_.stop();
    } else {
        // Turning on from the button always uses the indefinite mode.
        keepAwake_.startIndefinite();
    }
}

void AwakeButtonModel::showMenu() {
    if (popupMenu) {
        popupMenu(AwakeMenuItems::of(keepAwake_));
    }
}

} // namespace orlet
