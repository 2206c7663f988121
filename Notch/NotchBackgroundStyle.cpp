/*
 * Computes the notch body's paint style from its state: the fill's gradient stops, an optional
 * edge line with its fade mask, and the shadow's colour and radius. of() combines the static
 * helpers, and the result compares by value.
 */
#include "Notch/NotchBackgroundStyle.h"

#include <algorithm>

namespace orlet {
namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

double NotchBackgroundStyle::blackFraction(double blackTop, double height) {
    // For a blackTop of 32 and a height of 200 this gives 0.16. For a height of at most 1,
    // blackTop is taken as the fraction itself. The 0.9 cap leaves a band for the lower colour.
    const double f = height > 1 ? blackTop / height : blackTop;
    return std::min(f, 0.9);
}

NotchBackgroundStyle::Stops NotchBackgroundStyle::stops(double f, const QColor& bottom) {
    return {{0.0, Qt::black}, {f, Qt::black}, {1.0, bottom}};
}

QColor NotchBackgroundStyle::tinted(const QColor& surfaceTint) {
    const QColor tint = surfaceTint.toRgb();
    // An invalid tint gives plain black.
    if (!tint.isValid()) {
        return Qt::black;
    }
    // Moves 30% of the way from near-black towards the tint. Pure red (1, 0, 0) gives (0.321,
    // 0.021, 0.0315).
    const auto mix = [](float from, float to) { return from + (to - from) * 0.3f; };
    return QColor::fromRgbF(mix(0.03f, tint.redF()), mix(0.03f, tint.greenF()),
                            mix(0.045f, tint.blueF()), 1.0f);
}

NotchBackgroundStyle NotchBackgroundStyle::of(const Input& in) {
    NotchBackgroundStyle style;
    style.f = blackFraction(in.blackTop, in.height);
    const double f = style.f;
    if (in.open && in.surface == Surface::Glass) {
        style.translucent = true;
        style.fill = {{0.0, Qt::black},
                      {f, Qt::black},
                      {std::min(f + 0.14, 1.0), withAlpha(Qt::black, 0.25)},
                      {1.0, withAlpha(Qt::black, 0.15)}};
    } else if (in.open && (in.surface == Surface::Tinted || in.surface == Surface::Music)) {
        style.fill = stops(f, tinted(in.surfaceTint));
    } else {
        style.fill = stops(f, Qt::black);
    }
    if (in.open && in.edge == Edge::Line) {
        style.edgeLine = true;
        style.edgeColor = withAlpha(in.surfaceTint, 0.6);
        style.edgeFade = {{0.0, Qt::transparent}, {f, Qt::transparent}, {1.0, Qt::white}};
    }
    // The shadow is chosen in order. A valid media glow wins even when closed. A closed notch
    // otherwise gets a fully transparent shadow. An open notch with Edge::Glow uses the tint, and
    // anything else a dark shadow.
    if (in.mediaGlow && in.mediaGlow->isValid()) {
        style.shadowColor = withAlpha(*in.mediaGlow, 0.5);
        style.shadowRadius = 22;
    } else if (!in.open) {
        style.shadowColor = withAlpha(Qt::black, 0);
        style.shadowRadius = 14;
    } else if (in.edge == Edge::Glow) {
        style.shadowColor = withAlpha(in.surfaceTint, 0.6);
        style.shadowRadius = 22;
    } else {
        style.shadowColor = withAlpha(Qt::black, 0.55);
        style.shadowRadius = 14;
    }
    return style;
}

} // namespace orlet
