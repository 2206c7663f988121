#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orlet {

class BackgroundTasks;
class DefaultsStore;
class WallpaperSource;

// The look of the open notch: surface, accent, edge and corners, whether connected programs get
// colours of their own, and the colours the background draws with. Loaded once from the
// defaults; an assignment that changes a value writes its key and tells observers, one that
// changes nothing does neither. Main thread only.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One appearance, made by the application")
    // clang-format off
    Q_PROPERTY(QString surface READ surfaceName WRITE setSurfaceName NOTIFY surfaceChanged) ///< "black", "glass", "tinted" or "music"
    Q_PROPERTY(SurfaceKind surfaceKind READ surfaceKind NOTIFY surfaceChanged) ///< the surface as the views spell it; Black by default
    Q_PROPERTY(QString accentID READ accentID WRITE setAccentID NOTIFY accentIDChanged) ///< an accent id, "wallpaper", or whatever string was stored
    Q_PROPERTY(QString edge READ edgeName WRITE setEdgeName NOTIFY edgeChanged) ///< "none", "line" or "glow"
    Q_PROPERTY(EdgeKind edgeKind READ edgeKind NOTIFY edgeChanged) ///< the edge as the views spell it; None by default
    Q_PROPERTY(QString corners READ cornersName WRITE setCornersName NOTIFY cornersChanged) ///< "tight", "round" or "soft"
    Q_PROPERTY(CornersKind cornersKind READ cornersKind NOTIFY cornersChanged) ///< the corners as the views spell them; Round by default
    Q_PROPERTY(bool appColors READ appColors WRITE setAppColors NOTIFY appColorsChanged) ///< connected programs get their own colours
    Q_PROPERTY(QColor wallpaperColor READ wallpaperColorOrInvalid NOTIFY wallpaperColorChanged) ///< invalid until the wallpaper was sampled
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged) ///< the accent's colour, or the wallpaper's; blue for an unknown id
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY surfaceTintChanged) ///< the music tint on the Music surface while one exists; else the accent
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY cornersChanged) ///< points, of the open notch
    // clang-format on

public:
    enum class Surface { black, glass, tinted, music };
    enum class Edge { none, line, glow };
    enum class Corners { tight, round, soft };

    // The same cases as the views spell them.
    enum class SurfaceKind { Black, Glass, Tinted, Music };
    Q_ENUM(SurfaceKind)
    enum class EdgeKind { None, Line, Glow };
    Q_ENUM(EdgeKind)
    enum class CornersKind { Tight, Round, Soft };
    Q_ENUM(CornersKind)

    struct Accent {
        QString id;
        QColor color;

        bool operator==(const Accent&) const = default;
    };

    // A ready-made look; the name is its identity.
    struct Preset {
        QString name;
        QString note;
        Surface surface = Surface::black;
        QString accent;
        Edge edge = Edge::none;
        Corners corners = Corners::round;

        bool operator==(const Preset&) const = default;
    };

    // The artwork tint of what is playing, when there is one.
    using MusicTint = std::function<std::optional<QColor>()>;

    // Both references must outlive the appearance.
    struct Environment {
        DefaultsStore& defaults;
        WallpaperSource& wallpaper;
        MusicTint musicTint;
    };

    static inline const QString wallpaperAccentID = QStringLiteral("wallpaper");

    explicit Appearance(Environment environment, QObject* parent = nullptr);
    ~Appearance() override;

    // The eight accents, blue first.
    static const std::array<Accent, 8>& accents();
    // The six presets, in the order the settings window shows them.
    static const std::array<Preset, 6>& presets();
    // The colour of an activity from a connected program: the first keyword found in the title,
    // else the first found in the program's name; none when neither names one.
    static std::optional<QColor> appColor(const QString& title, const QString& appName);
    static double bottomRadius(Corners corners);

    Surface surface() const { return surface_; }
    const QString& accentID() const { return accentID_; }
    Edge edge() const { return edge_; }
    Corners corners() const { return corners_; }
    bool appColors() const { return appColors_; }
    std::optional<QColor> wallpaperColor() const { return wallpaperColor_; }

    // The wallpaper's colour when the accent follows the wallpaper: until the first sample, the
    // accent chosen before, else blue. Otherwise the accent named by accentID, blue for an
    // unknown id.
    QColor accent() const;
    // The music tint while the surface follows the music and something has one; else accent().
    QColor surfaceTint() const;
    // tight 16, round 26, soft 38 points.
    double bottomRadius() const { return bottomRadius(corners_); }
    // Whether surface, accent, edge and corners all equal the preset's.
    bool isCurrent(const Preset& preset) const;

    void setSurface(Surface surface);
    // Samples the wallpaper again when the new id is "wallpaper".
    void setAccentID(const QString& id);
    void setEdge(Edge edge);
    void setCorners(Corners corners);
    void setAppColors(bool enabled);
    // Sets surface, accent, edge and corners, in that order.
    void apply(const Preset& preset);

    // Samples the desktop's wallpaper on a worker thread; the colour follows on the main thread.
    // A wallpaper that cannot be found or read leaves the old colour, and the sample of a
    // wallpaper the desktop replaced meanwhile is dropped.
    void refreshWallpaperColor();
    // Whether a sample of the current wallpaper is on its way.
    bool isSamplingWallpaper() const { return samplingWallpaper_; }

    // Replaces where the music tint comes from; observers hear of a different surface tint.
    void setMusicTint(MusicTint musicTint);

    // For views, by raw name or preset name; unknown names are ignored.
    void setSurfaceName(const QString& name);
    void setEdgeName(const QString& name);
    void setCornersName(const QString& name);
    Q_INVOKABLE bool applyPreset(const QString& name);
    Q_INVOKABLE bool isCurrentPreset(const QString& name) const;
    // appColor() while appColors is on, else (and when it gives none) the accent.
    Q_INVOKABLE QColor activityColor(const QString& title, const QString& appName) const;

    QString surfaceName() const;
    QString edgeName() const;
    QString cornersName() const;
    QColor wallpaperColorOrInvalid() const { return wallpaperColor_.value_or(QColor()); }
    SurfaceKind surfaceKind() const;
    EdgeKind edgeKind() const;
    CornersKind cornersKind() const;

public slots:
    // The now playing service's tint changed: observers hear of a different surface tint.
    void musicTintChanged();

signals:
    void surfaceChanged();
    void accentIDChanged();
    void edgeChanged();
    void cornersChanged();
    void appColorsChanged();
    void wallpaperColorChanged();
    void accentChanged();
    void surfaceTintChanged();

private:
    // Tells the observers of the derived colours which of them moved since the last time.
    void notifyColours();
    void wallpaperSettingChanged();
    void wallpaperSampled(std::uint64_t request, std::optional<QColor> colour);

    DefaultsStore& defaults_;
    WallpaperSource& wallpaper_;
    MusicTint musicTint_;
    Surface surface_ = Surface::black;
    QString accentID_;
    Edge edge_ = Edge::none;
    Corners corners_ = Corners::round;
    bool appColors_ = true;
    std::optional<QColor> wallpaperColor_;
    // The accent shown while the wallpaper accent waits for its first sample.
    std::optional<QColor> heldAccent_;
    std::uint64_t wallpaperRequest_ = 0; // the latest sample asked for; older ones are dropped
    bool samplingWallpaper_ = false;
    QColor notifiedAccent_;
    QColor notifiedSurfaceTint_;
    // Last: destroyed first, waiting for a sample still being taken.
    std::unique_ptr<BackgroundTasks> decoder_;
};

inline constexpr std::array allSurfaces{Appearance::Surface::black, Appearance::Surface::glass,
                                        Appearance::Surface::tinted, Appearance::Surface::music};
inline constexpr std::array allEdges{Appearance::Edge::none, Appearance::Edge::line,
                                     Appearance::Edge::glow};
inline constexpr std::array allCorners{Appearance::Corners::tight, Appearance::Corners::round,
                                       Appearance::Corners::soft};

constexpr std::string_view rawValue(Appearance::Surface surface) {
    switch (surface) {
    case Appearance::Surface::black:
        return "black";
    case Appearance::Surface::glass:
        return "glass";
    case Appearance::Surface::tinted:
        return "tinted";
    case Appearance::Surface::music:
        return "music";
    }
    return "black";
}

constexpr std::string_view rawValue(Appearance::Edge edge) {
    switch (edge) {
    case Appearance::Edge::none:
        return "none";
    case Appearance::Edge::line:
        return "line";
    case Appearance::Edge::glow:
        return "glow";
    }
    return "none";
}

constexpr std::string_view rawValue(Appearance::Corners corners) {
    switch (corners) {
    case Appearance::Corners::tight:
        return "tight";
    case Appearance::Corners::round:
        return "round";
    case Appearance::Corners::soft:
        return "soft";
    }
    return "round";
}

namespace detail {
template <typename Cases>
constexpr std::optional<typename Cases::value_type> caseFromRaw(const Cases& cases,
                                                                std::string_view raw) {
    for (const auto value : cases) {
        if (rawValue(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}
} // namespace detail

// Unknown strings name no case.

constexpr std::optional<Appearance::Surface> surfaceFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allSurfaces, raw);
}
constexpr std::optional<Appearance::Edge> edgeFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allEdges, raw);
}
constexpr std::optional<Appearance::Corners> cornersFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allCorners, raw);
}

} // namespace orlet
