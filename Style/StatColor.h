#pragma once

#include <QColor>

namespace orlet {

// The shared palette of the views, in sRGB at full opacity.
class StatColor {
public:
    static QColor cpu() { return QColor::fromRgbF(0.48f, 0.65f, 1.0f); }
    static QColor gpu() { return QColor::fromRgbF(0.75f, 0.55f, 1.0f); }
    static QColor memory() { return QColor::fromRgbF(0.29f, 0.87f, 0.5f); }
    static QColor storage() { return QColor::fromRgbF(0.98f, 0.75f, 0.14f); }
    static QColor warn() { return QColor::fromRgbF(0.98f, 0.75f, 0.14f); }
    static QColor bad() { return QColor::fromRgbF(0.97f, 0.44f, 0.44f); }
    // Keep-awake, and an agent that needs the user.
    static QColor amber() { return QColor::fromRgbF(1.0f, 0.72f, 0.3f); }
    // The desktop's orange on a dark background: the demo's wings.
    static QColor orange() { return QColor::fromRgbF(1.0f, 0.62f, 0.04f); }
};

} // namespace orlet
