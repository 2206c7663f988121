/*
 * Keeps the notch's look settings, loaded from a DefaultsStore and written back under the look.*
 * keys, and derives the accent and surface-tint colours from them. When the accent follows the
 * wallpaper, refreshWallpaperColor hands the decoding and averaging to a worker task, and
 * wallpaperSampled accepts only the result of the newest request. Every path that can move a
 * derived colour ends in notifyColours. It compares against the colours last announced and emits
 * accentChanged or surfaceTintChanged only for those that moved. Enum settings travel as raw
 * strings through rawValue and the *FromRaw parsers, both for storage and for views.
 */
#include "Settings/Appearance.h"

#include "Media/ArtworkTint.h"
#include "Media/ThreadPoolTasks.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Settings/WallpaperSource.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace orlet {
namespace {

// Keys in the defaults store; surface, edge and corners are stored under them by raw name,
// appColors as a bool and the accent as its id string.
const QString surfaceKey = QStringLiteral("look.surface");
const QString accentKey = QStringLiteral("look.accent");
const QString edgeKey = QStringLiteral("look.edge");
const QString cornersKey = QStringLiteral("look.corners");
const QString appColorsKey = QStringLiteral("look.appColors");

// The thumbnail's longest side, in pixels.
constexpr int thumbnailSize = 64;

struct AppColor {
    const char* keyword;
    QRgb color;
};

// Searched in this order, and the first keyword contained anywhere in the text wins. A title
// holding both "build" and "test" takes build's colour whatever their positions, and matching is
// by substring, so "latest" also matches "test".
constexpr std::array<AppColor, 11> appColorTable{{
    {"claude", 0xE8845C},
    {"codex", 0x34D399},
    {"cursor", 0xC4B5FD},
    {"gemini", 0x7C9CFF},
    {"aether", 0xA78BFA},
    {"lumen", 0xFBBF24},
    {"xcode", 0x38BDF8},
    {"build", 0x38BDF8},
    {"test", 0x2DD4BF},
    {"download", 0xF472B6},
    {"deploy", 0xFB923C},
}};

// Turns an enum case into its raw name, e.g. Edge::glow into "glow"; the names rawValue gives are
// plain ASCII, so Latin-1 is enough.
template <typename T> QString nameOf(T value) {
    const std::string_view raw = rawValue(value);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

// Parses a raw name with one of the *FromRaw functions; the comparison is exact and
// case-sensitive, so "Glow" yields nothing.
template <typename T, typename FromRaw> std::optional<T> named(const QString& name, FromRaw from) {
    const QByteArray utf8 = name.toUtf8();
    return from(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Reads one setting, falling back when the key is absent or its string names no case: a stored
// surface of "frosted" loads as the fallback.
template <typename T, typename FromRaw>
T stored(const DefaultsStore& defaults, const QString& key, FromRaw from, T fallback) {
    const std::optional<QString> raw = defaults.string(key);
    return raw ? named<T>(*raw, from).value_or(fallback) : fallback;
}

// Expects already lowered text, since every keyword is lower case; when nothing is found the
// result is nullopt, not a default colour.
std::optional<QColor> tableColor(const QString& lowered) {
    for (const AppColor& entry : appColorTable) {
        if (lowered.contains(QLatin1String(entry.keyword))) {
            return QColor::fromRgb(entry.color);
        }
    }
    return std::nullopt;
}

// Colours from different sources (HSV from the tint, RGB from the table) compare by value.
bool sameColour(const QColor& a, const QColor& b) {
    // Two invalid colours count as the same.
    return a.isValid() == b.isValid() && a.rgba64() == b.rgba64();
}

// The image scaled while decoding where the format allows it, so a large wallpaper is never
// held at full size for long.
std::optional<QImage> thumbnailOf(const QString& path) {
    QImageReader reader(path);
    // size() is invalid when the format cannot tell without decoding; the image is then decoded at
    // full size and shrunk by the second check below.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > thumbnailSize) {
        // Example: 1920x1080 becomes 64x36, while a 10000x50 strip would scale to 64x0, which
        // expandedTo lifts to 64x1 so the reader is never asked for an empty image.
        reader.setScaledSize(
            size.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCDebug(logApp(), "Wallpaper %s cannot be read: %s", qUtf8Printable(path),
                qUtf8Printable(reader.errorString()));
        return std::nullopt;
    }
    // Catches readers that ignored setScaledSize or reported no size.
    if (std::max(image.width(), image.height()) > thumbnailSize) {
        image = image.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

Appearance::Appearance(Environment environment, QObject* parent)
    : QObject(parent), defaults_(environment.defaults), wallpaper_(environment.wallpaper),
      musicTint_(std::move(environment.musicTint)), decoder_(std::make_unique<ThreadPoolTasks>()) {
    surface_ = stored(defaults_, surfaceKey, surfaceFromRaw, Surface::black);
    // The id is kept as stored even when it names no accent; accent() then falls back to blue.
    accentID_ = defaults_.string(accentKey).value_or(QStringLiteral("blue"));
    edge_ = stored(defaults_, edgeKey, edgeFromRaw, Edge::none);
    corners_ = stored(defaults_, cornersKey, cornersFromRaw, Corners::round);
    appColors_ = defaults_.boolValue(appColorsKey).value_or(true);
    // Starts the first sample; until it arrives, heldAccent_ and wallpaperColor_ are both empty,
    // so accent() gives blue.
    if (accentID_ == wallpaperAccentID) {
        refreshWallpaperColor();
    }
    // Sets the baseline that notifyColours compares against, so a later call only emits for a real
    // change.
    notifiedAccent_ = accent();
    notifiedSurfaceTint_ = surfaceTint();
    // From here on a wallpaper change resamples, but only while the accent follows the wallpaper.
    wallpaper_.onChange = [this] { wallpaperSettingChanged(); };
}

// A private instance may go before its source does.
Appearance::~Appearance() {
    // Leaves the source with no callback that points at this object.
    wallpaper_.onChange = nullptr;
}

const std::array<Appearance::Accent, 8>& Appearance::accents() {
    // Built on the first call and shared afterwards; accent() uses the front entry, blue, as its
    // fallback.
    static const std::array<Accent, 8> table{{
        {QStringLiteral("blue"), QColor(122, 167, 255)},
        {QStringLiteral("violet"), QColor(167, 139, 250)},
        {QStringLiteral("pink"), QColor(244, 114, 182)},
        {QStringLiteral("orange"), QColor(251, 146, 60)},
        {QStringLiteral("yellow"), QColor(250, 204, 21)},
        {QStringLiteral("green"), QColor(52, 211, 153)},
        {QStringLiteral("cyan"), QColor(34, 211, 238)},
        {QStringLiteral("white"), QColor(229, 231, 235)},
    }};
    return table;
}

const std::array<Appearance::Preset, 6>& Appearance::presets() {
    // applyPreset takes the first preset whose name matches, so names must stay distinct.
    static const std::array<Preset, 6> table{{
        {QStringLiteral("Midnight"), QStringLiteral("Plain black, blue accent"), Surface::black,
         QStringLiteral("blue"), Edge::none, Corners::round},
        {QStringLiteral("Glass"), QStringLiteral("Frosted, the desktop shows through"),
         Surface::glass, QStringLiteral("white"), Edge::line, Corners::round},
        {QStringLiteral("Aurora"), QStringLiteral("Green glow from below"), Surface::tinted,
         QStringLiteral("green"), Edge::glow, Corners::soft},
        {QStringLiteral("Ember"), QStringLiteral("Warm orange, soft corners"), Surface::tinted,
         QStringLiteral("orange"), Edge::glow, Corners::soft},
        {QStringLiteral("Ros\u00e9"), QStringLiteral("Pink with a thin line"), Surface::tinted,
         QStringLiteral("pink"), Edge::line, Corners::round},
        {QStringLiteral("Follow the music"), QStringLiteral("Colours follow the album art"),
         Surface::music, QStringLiteral("blue"), Edge::glow, Corners::round},
    }};
    return table;
}

std::optional<QColor> Appearance::appColor(const QString& title, const QString& appName) {
    // The whole table is tried against the title before the app name is looked at, so any keyword
    // in the title beats one in the app name.
    if (std::optional<QColor> colour = tableColor(title.toLower())) {
        return colour;
    }
    return tableColor(appName.toLower());
}

double Appearance::bottomRadius(Corners corners) {
    switch (corners) {
    case Corners::tight:
        return 16;
    case Corners::round:
        return 26;
    case Corners::soft:
        return 38;
    }
    // Reached only by a value outside the enum; it gives the same radius as round.
    return 26;
}

QColor Appearance::accent() const {
    const Accent& first = accents().front();
    if (accentID_ == wallpaperAccentID) {
        // Fallback chain: the sampled colour, then the colour held from before the switch, then
        // blue.
        return wallpaperColor_.value_or(heldAccent_.value_or(first.color));
    }
    const auto& table = accents();
    const auto found = std::find_if(table.begin(), table.end(), [this](const Accent& accent) {
        return accent.id == accentID_;
    });
    return found != table.end() ? found->color : first.color;
}

QColor Appearance::surfaceTint() const {
    // musicTint_ may be an empty function, so it is checked before the call; the tint is read anew
    // on each call, not cached.
    if (surface_ == Surface::music && musicTint_) {
        if (const std::optional<QColor> tint = musicTint_()) {
            return *tint;
        }
    }
    return accent();
}

bool Appearance::isCurrent(const Preset& preset) const {
    // The accent is compared as an id string, and no preset names "wallpaper", so no preset counts
    // as current while the accent follows the wallpaper.
    return surface_ == preset.surface && accentID_ == preset.accent && edge_ == preset.edge &&
           corners_ == preset.corners;
}

void Appearance::setSurface(Surface surface) {
    if (surface_ == surface) {
        return;
    }
    surface_ = surface;
    defaults_.set(surfaceKey, nameOf(surface));
    emit surfaceChanged();
    // The surface decides whether surfaceTint follows the music, so the derived colours are
    // checked again.
    notifyColours();
}

void Appearance::setAccentID(const QString& id) {
    // heldAccent_ is taken while accentID_ still holds the old id, so accent() still returns the
    // old colour. Switching from green to wallpaper with no sample yet keeps green on screen; when
    // an earlier sample exists, nothing is held and that sample shows at once.
    if (accentID_ != id) {
        // The colour on screen stays until the wallpaper has been sampled: no flash of blue.
        heldAccent_ =
            id == wallpaperAccentID && !wallpaperColor_ ? std::optional(accent()) : std::nullopt;
        accentID_ = id;
        defaults_.set(accentKey, id);
        emit accentIDChanged();
    }
    // Runs even when the id did not change, so setting "wallpaper" again takes a fresh sample.
    if (accentID_ == wallpaperAccentID) {
        refreshWallpaperColor();
    }
    notifyColours();
}

void Appearance::setEdge(Edge edge) {
    if (edge_ == edge) {
        return;
    }
    edge_ = edge;
    defaults_.set(edgeKey, nameOf(edge));
    // Edge and corners feed no colour, so unlike setSurface this setter is not followed by
    // notifyColours; the same holds for setCorners.
    emit edgeChanged();
}

void Appearance::setCorners(Corners corners) {
    if (corners_ == corners) {
        return;
    }
    corners_ = corners;
    defaults_.set(cornersKey, nameOf(corners));
    emit cornersChanged();
}

void Appearance::setAppColors(bool enabled) {
    if (appColors_ == enabled) {
        return;
    }
    appColors_ = enabled;
    defaults_.set(appColorsKey, enabled);
    emit appColorsChanged();
}

void Appearance::apply(const Preset& preset) {
    // Each setter stores and signals on its own, so observers can see a mixed state between the
    // calls, e.g. the new surface with the old accent.
    setSurface(preset.surface);
    setAccentID(preset.accent);
    setEdge(preset.edge);
    setCorners(preset.corners);
}

void Appearance::refreshWallpaperColor() {
    // The counter moves even when there is no path, so any sample still in flight is dropped when
    // it arrives.
    const std::uint64_t request = ++wallpaperRequest_;
    const std::optional<QString> path = wallpaper_.imagePath();
    if (!path) {
        samplingWallpaper_ = false;
        // With nothing to sample, the held colour is dropped and accent() falls back to the last
        // sample, or to blue.
        heldAccent_.reset();
        notifyColours();
        return;
    }
    samplingWallpaper_ = true;
    // Decoding a desktop-sized image takes long enough to drop frames on the main thread.
    decoder_->run([path = *path, request, self = QPointer<Appearance>(this)]() mutable {
        const std::optional<QImage> thumbnail = thumbnailOf(path);
        const std::optional<QColor> colour =
            thumbnail ? ArtworkTint::vividAverage(*thumbnail) : std::nullopt;
        return BackgroundTasks::Finish([self = std::move(self), request, colour] {
            if (self) {
                self->wallpaperSampled(request, colour);
            }
        });
    });
}

void Appearance::wallpaperSampled(std::uint64_t request, std::optional<QColor> colour) {
    if (request != wallpaperRequest_) {
        return; // the desktop shows another wallpaper by now; its own sample follows
    }
    samplingWallpaper_ = false;
    // Even a failed read ends the hold, so accent() then shows the previous sample, or blue,
    // instead of the held colour.
    heldAccent_.reset();
    if (colour) {
        // Kept as RGB; sameColour keeps a new wallpaper that averages to the same colour from
        // emitting wallpaperColorChanged.
        const QColor rgb = colour->toRgb();
        if (!wallpaperColor_ || !sameColour(*wallpaperColor_, rgb)) {
            wallpaperColor_ = rgb;
            emit wallpaperColorChanged();
        }
    }
    notifyColours();
}

void Appearance::setMusicTint(MusicTint musicTint) {
    musicTint_ = std::move(musicTint);
    notifyColours();
}

void Appearance::musicTintChanged() {
    notifyColours();
}

void Appearance::notifyColours() {
    // Both colours are read and the baseline updated before either signal, so a slot that reads
    // them, or calls back into notifyColours, sees the new state and causes no second emission.
    const QColor nowAccent = accent();
    const QColor nowTint = surfaceTint();
    const bool accentMoved = !sameColour(nowAccent, notifiedAccent_);
    const bool tintMoved = !sameColour(nowTint, notifiedSurfaceTint_);
    notifiedAccent_ = nowAccent;
    notifiedSurfaceTint_ = nowTint;
    if (accentMoved) {
        emit accentChanged();
    }
    if (tintMoved) {
        emit surfaceTintChanged();
    }
}

void Appearance::wallpaperSettingChanged() {
    // While another accent is chosen a wallpaper change is ignored, so wallpaperColor_ can be
    // stale and shows until the resample that setAccentID("wallpaper") starts has finished.
    if (accentID_ == wallpaperAccentID) {
        refreshWallpaperColor();
    }
}

void Appearance::setSurfaceName(const QString& name) {
    if (const std::optional<Surface> surface = named<Surface>(name, surfaceFromRaw)) {
        setSurface(*surface);
    }
}

void Appearance::setEdgeName(const QString& name) {
    if (const std::optional<Edge> edge = named<Edge>(name, edgeFromRaw)) {
        setEdge(*edge);
    }
}

void Appearance::setCornersName(const QString& name) {
    if (const std::optional<Corners> corners = named<Corners>(name, cornersFromRaw)) {
        setCorners(*corners);
    }
}

bool Appearance::applyPreset(const QString& name) {
    const auto& table = presets();
    // Names must match exactly, case and accented letters included.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&name](const Preset& preset) { return preset.name == name; });
    if (found == table.end()) {
        return false;
    }
    apply(*found);
    return true;
}

bool Appearance::isCurrentPreset(const QString& name) const {
    const auto& table = presets();
    // An unknown name gives false, as does a known preset that differs in any of its four
    // settings.
    return std::any_of(table.begin(), table.end(), [&](const Preset& preset) {
        return preset.name == name && isCurrent(preset);
    });
}

QColor Appearance::activityColor(const QString& title, const QString& appName) const {
    if (appColors_) {
        if (const std::optional<QColor> colour = appColor(title, appName)) {
            return *colour;
        }
    }
    return accent();
}

QString Appearance::surfaceName() const {
    return nameOf(surface_);
}

QString Appearance::edgeName() const {
    return nameOf(edge_);
}

QString Appearance::cornersName() const {
    return nameOf(corners_);
}

Appearance::SurfaceKind Appearance::surfaceKind() const {
    switch (surface_) {
    case Surface::black:
        return SurfaceKind::Black;
    case Surface::glass:
        return SurfaceKind::Glass;
    case Surface::tinted:
        return SurfaceKind::Tinted;
    case Surface::music:
        return SurfaceKind::Music;
    }
    return SurfaceKind::Black;
}

Appearance::EdgeKind Appearance::edgeKind() const {
    switch (edge_) {
    case Edge::none:
        return EdgeKind::None;
    case Edge::line:
        return EdgeKind::Line;
    case Edge::glow:
        return EdgeKind::Glow;
    }
    return EdgeKind::None;
}

Appearance::CornersKind Appearance::cornersKind() const {
    switch (corners_) {
    case Corners::tight:
        return CornersKind::Tight;
    case Corners::round:
        return CornersKind::Round;
    case Corners::soft:
        return CornersKind::Soft;
    }
    return CornersKind::Round;
}

} // namespace orlet
