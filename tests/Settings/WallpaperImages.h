#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <filesystem>

namespace orlet::test {

inline const QColor green(40, 200, 90);
inline const QColor violet(120, 60, 220);

// A desktop-sized PNG mostly of `colour`, with a grey band as a real picture would have.
inline QString writeWallpaper(const std::filesystem::path& path, const QColor& colour) {
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).fillRect(0, 540, 1000, 60, QColor(90, 90, 90));
    const QString file = QString::fromStdString(path.string());
    image.save(file, "PNG");
    return file;
}

// The tint of such a wallpaper keeps the colour's hue within a few degrees.
inline bool similarHue(const QColor& tint, const QColor& colour) {
    const float difference = std::abs(tint.hsvHueF() - colour.hsvHueF());
    return std::min(difference, 1.0f - difference) * 360 < 4;
}

} // namespace orlet::test
