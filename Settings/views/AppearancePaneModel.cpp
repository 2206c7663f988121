/*
 * Connects the shared Appearance object to the pane. Getters read it directly, and setters write
 * through it after a bounds check. The constructor forwards Appearance's change signals, so views
 * re-read whenever the look changes, including changes made elsewhere. The combo-box indexes map
 * to positions in allSurfaces, allEdges and allCorners. Swatches and card miniatures are built on
 * each call from the static accent and preset tables, using the optional outline and showMe
 * callbacks in the environment.
 */
#include "Settings/views/AppearancePaneModel.h"

namespace orlet {

namespace {

// The open notch the bottom radii are made for; the miniature is this, scaled down.
constexpr double openWidth = 480;

// Linear search for the first equal case; -1 when the value isn't listed, which the index getters
// pass on as "no selection".
template <typename Cases, typename Value> int indexIn(const Cases& cases, Value value) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Rejects negatives such as -1 from a cleared combo box as well as indexes past the end, so the
// setters drop them silently instead of reading out of bounds.
template <typename Cases> bool inRange(const Cases& cases, int index) {
    return index >= 0 && index < static_cast<int>(cases.size());
}

// Upper-cases only the first character, so "blue" becomes "Blue"; an empty id is returned
// untouched rather than indexed.
QString capitalised(QString id) {
    if (!id.isEmpty()) {
        id[0] = id[0].toUpper();
    }
    return id;
}

} // namespace

AppearancePaneModel::AppearancePaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    Appearance* look = &env_.appearance;
    // All four fold into lookChanged, which every property except appColors uses as its notify
    // signal, so any one change makes views re-read all of them.
    for (auto signal : {&Appearance::surfaceChanged, &Appearance::accentIDChanged,
                        &Appearance::edgeChanged, &Appearance::cornersChanged}) {
        connect(look, signal, this, &AppearancePaneModel::lookChanged);
    }
    connect(look, &Appearance::appColorsChanged, this, &AppearancePaneModel::appColorsChanged);
    // Only the wallpaper swatch depends on this colour, so it is reported as a swatch change
    // rather than a look change.
    connect(look, &Appearance::wallpaperColorChanged, this, &AppearancePaneModel::swatchesChanged);
}

QStringList AppearancePaneModel::surfaceTitles() {
    return {QStringLiteral("Black"), QStringLiteral("Glass"), QStringLiteral("Tinted"),
            QStringLiteral("Music")};
}

QStringList AppearancePaneModel::edgeTitles() {
    return {QStringLiteral("None"), QStringLiteral("Line"), QStringLiteral("Glow")};
}

QStringList AppearancePaneModel::cornersTitles() {
    return {QStringLiteral("Tight"), QStringLiteral("Round"), QStringLiteral("Soft")};
}

std::vector<AppearancePaneModel::Swatch> AppearancePaneModel::swatches() const {
    std::vector<Swatch> all;
    for (const Appearance::Accent& accent : Appearance::accents()) {
        all.push_back({accent.id, capitalised(accent.id), accent.color});
    }
    // Appended after the loop, so the wallpaper swatch is always last.
    all.push_back({Appearance::wallpaperAccentID, QStringLiteral("From your wallpaper"),
                   env_.appearance.wallpaperColor()});
    return all;
}

QPainterPath AppearancePaneModel::miniature(const Appearance::Preset& preset,
                                            const QRectF& rect) const {
    // Scales from the open notch down to the card, e.g. a 118-wide rect gives 118 / 480 * 2 ≈
    // 0.49, so a bottom radius of 20 becomes about 9.8.
    const double scale = rect.width() / openWidth * 2;
    const double radius = Appearance::bottomRadius(preset.corners) * scale;
    if (env_.outline) {
        return env_.outline(rect, radius);
    }
    // Without an outline callback, a rectangle with that radius on all four corners is used.
    QPainterPath plain;
    plain.addRoundedRect(rect, radius, radius);
    return plain;
}

// The first matching preset wins; -1 when none matches, e.g. after changing a single field by
// hand.
int AppearancePaneModel::currentPresetIndex() const {
    const auto& presets = Appearance::presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (env_.appearance.isCurrent(presets[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AppearancePaneModel::applyPreset(int index) {
    if (inRange(Appearance::presets(), index)) {
        env_.appearance.apply(Appearance::presets()[static_cast<std::size_t>(index)]);
    }
}

int AppearancePaneModel::surfaceIndex() const {
    return indexIn(allSurfaces, env_.appearance.surface());
}

void AppearancePaneModel::setSurfaceIndex(int index) {
    if (inRange(allSurfaces, index)) {
        env_.appearance.setSurface(allSurfaces[static_cast<std::size_t>(index)]);
    }
}

// Passed through unchecked, unlike the index setters.
void AppearancePaneModel::setAccentID(const QString& id) {
    env_.appearance.setAccentID(id);
}

int AppearancePaneModel::edgeIndex() const {
    return indexIn(allEdges, env_.appearance.edge());
}

void AppearancePaneModel::setEdgeIndex(int index) {
    if (inRange(allEdges, index)) {
        env_.appearance.setEdge(allEdges[static_cast<std::size_t>(index)]);
    }
}

int AppearancePaneModel::cornersIndex() const {
    return indexIn(allCorners, env_.appearance.corners());
}

void AppearancePaneModel::setCornersIndex(int index) {
    if (inRange(allCorners, index)) {
        env_.appearance.setCorners(allCorners[static_cast<std::size_t>(index)]);
    }
}

void AppearancePaneModel::setAppColors(bool enabled) {
    env_.appearance.setAppColors(enabled);
}

// The callback is optional; without it this does nothing.
void AppearancePaneModel::showMe() {
    if (env_.showMe) {
        env_.showMe();
    }
}

} // namespace orlet
