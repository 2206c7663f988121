/*
 * Derives a row's paint from its state, whether it is active, and the optional application colour:
 * waiting rows get a tinted card and border, others a faint white card, and inactive rows fade
 * their icon and title.
 */
#include "Activity/views/ActivityRowStyle.h"

namespace orlet {
namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

ActivityRowStyle ActivityRowStyle::of(QmlActivityState::State state, bool isActive,
                                      const std::optional<QColor>& appColor, const QColor& accent) {
    // Waiting rows fall back to the accent without an app colour, but the capsule appears only
    // with one.
    const QColor itemColor = appColor.value_or(accent);
    ActivityRowStyle style;
    if (state == QmlActivityState::State::Waiting) {
        style.background = withAlpha(itemColor, 0.16);
        style.border = withAlpha(itemColor, 0.6);
    } else {
        style.background = withAlpha(Qt::white, isActive ? 0.07 : 0.03);
    }
    if (appColor) {
        style.capsule = withAlpha(*appColor, isActive ? 1 : 0.4);
    }
    style.iconOpacity = isActive ? 1 : 0.5;
    style.titleOpacity = isActive ? 1 : 0.6;
    return style;
}

} // namespace orlet
