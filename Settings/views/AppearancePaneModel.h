#pragma once

#include "Settings/Appearance.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

// What the Appearance pane shows and writes: the ready-made looks, the open notch's surface,
// accent, edge and corners, and the programs' own colours. Follows the appearance while open.
class AppearancePaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(int currentPreset READ currentPresetIndex NOTIFY lookChanged) ///< into Appearance::presets(); -1 for none
    Q_PROPERTY(int surfaceIndex READ surfaceIndex WRITE setSurfaceIndex NOTIFY lookChanged)
    Q_PROPERTY(QString accentID READ accentID WRITE setAccentID NOTIFY lookChanged)
    Q_PROPERTY(int edgeIndex READ edgeIndex WRITE setEdgeIndex NOTIFY lookChanged)
    Q_PROPERTY(int cornersIndex READ cornersIndex WRITE setCornersIndex NOTIFY lookChanged)
    Q_PROPERTY(bool appColors READ appColors WRITE setAppColors NOTIFY appColorsChanged)
    // clang-format on

public:
    // The notch's outline in a rectangle, with the bottom corners' radius.
    using Outline = std::function<QPainterPath(const QRectF& rect, double bottomRadius)>;

    struct Environment {
        Appearance& appearance;
        Outline outline;
        // Opens the notch on the primary display, so the look can be seen.
        std::function<void()> showMe;
    };

    // One swatch of the accent row.
    struct Swatch {
        QString accentID;
        QString title;               ///< its accessible name
        std::optional<QColor> color; ///< none for the wallpaper's, until it was sampled

        bool operator==(const Swatch&) const = default;
    };

    static constexpr QSizeF miniatureSize{118, 50};

    explicit AppearancePaneModel(Environment environment, QObject* parent = nullptr);

    static QStringList surfaceTitles();
    static QStringList edgeTitles();
    static QStringList cornersTitles();
    // The eight accents, then "From your wallpaper".
    std::vector<Swatch> swatches() const;

    // The miniature notch of a card: the notch's outline with the preset's corners, scaled down.
    QPainterPath miniature(const Appearance::Preset& preset, const QRectF& rect) const;

    int currentPresetIndex() const;
    void applyPreset(int index);
    int surfaceIndex() const;
    void setSurfaceIndex(int index);
    QString accentID() const { return env_.appearance.accentID(); }
    void setAccentID(const QString& id);
    int edgeIndex() const;
    void setEdgeIndex(int index);
    int cornersIndex() const;
    void setCornersIndex(int index);
    bool appColors() const { return env_.appearance.appColors(); }
    void setAppColors(bool enabled);
    void showMe();

    const Appearance& appearance() const { return env_.appearance; }

signals:
    void lookChanged();
    void appColorsChanged();
    // The wallpaper's swatch got a colour.
    void swatchesChanged();

private:
    Environment env_;
};

} // namespace orlet
