#include "Notch/views/NotchContent.h"

namespace orlet {

NotchContent::NotchContent(Environment environment, Wings wings, QObject* parent)
    : QObject(parent), env_(std::move(environment)), wings_(wings) {}

void NotchContent::setLook(NotchBackgroundStyle::Surface surface, NotchBackgroundStyle::Edge edge,
                           const QColor& surfaceTint) {
    if (surface == surface_ && edge == edge_ && surfaceTint == surfaceTint_) {
        return;
    }
    surface_ = surface;
    edge_ = edge;
    surfaceTint_ = surfaceTint;
    emit lookChanged();
}

void NotchContent::setMusicTint(const QColor& tint) {
    if (tint == musicTint_) {
        return;
    }
    musicTint_ = tint;
    emit musicTintChanged();
}

QColor NotchContent::glowTint(bool expanded, QmlNotch::Tab tab, const QColor& musicTint) const {
    return expanded && tab == QmlNotch::Tab::Media ? musicTint : QColor();
}

void NotchContent::requestSettings() {
    emit settingsRequested();
}

void NotchContent::panelHeardSettingsRequest(const NotchViewModel& model) {
    if (env_.isPrimary && env_.isPrimary(model) && env_.openSettings) {
        env_.openSettings();
    }
}

} // namespace orlet
