#pragma once

#include <QColor>
#include <QObject>
#include <optional>
#include <utility>
#include <vector>

namespace orlet {

// What the notch body is painted with, derived from its state and the appearance: the fill's
// gradient, the edge line, the shadow. A plain function of its inputs, recomputed per frame.
class NotchBackgroundStyle {
    Q_GADGET

public:
    enum class Surface { Black, Glass, Tinted, Music };
    Q_ENUM(Surface)
    enum class Edge { None, Line, Glow };
    Q_ENUM(Edge)

    struct Input {
        bool open = false;
        Surface surface = Surface::Black;
        Edge edge = Edge::None;
        QColor surfaceTint = Qt::white;
        std::optional<QColor> mediaGlow;
        double blackTop = 0; ///< points of pure black under the top edge (the camera housing)
        double height = 0;   ///< points, of the body
    };

    using Stops = std::vector<std::pair<double, QColor>>;

    // blackTop over height (blackTop itself for a height of at most 1), at most 0.9.
    static double blackFraction(double blackTop, double height);
    // Black down to f, then `bottom` at the end.
    static Stops stops(double f, const QColor& bottom);
    // The surface tint's dark tone for the tinted and music surfaces.
    static QColor tinted(const QColor& surfaceTint);

    double f = 0;
    Stops fill;               ///< top to bottom
    bool translucent = false; ///< the glass surface: shaded, over glassBase instead of opaque
    static QColor glassBase() { return QColor::fromRgbF(0.11f, 0.11f, 0.12f, 0.78f); }
    bool edgeLine = false;
    QColor edgeColor; ///< the line's colour before its fade
    Stops edgeFade;   ///< the line's mask: clear over the black top, opaque at the bottom
    QColor shadowColor;
    double shadowRadius = 14;
    static constexpr double shadowOffset = 6;

    bool operator==(const NotchBackgroundStyle&) const = default;

    static NotchBackgroundStyle of(const Input& input);
};

} // namespace orlet
