#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <functional>
#include <optional>

namespace orlet {

// KDE Plasma's wallpaper setting: the "Image" of the image wallpaper plugin in the desktop
// containments of plasma-org.kde.plasma.desktop-appletsrc, the one on the first screen
// preferred. The file is watched; Plasma replaces it as a whole when it saves. Main thread only.
class PlasmaWallpaperConfig {
public:
    explicit PlasmaWallpaperConfig(QString filePath = defaultFile());
    PlasmaWallpaperConfig(const PlasmaWallpaperConfig&) = delete;
    PlasmaWallpaperConfig& operator=(const PlasmaWallpaperConfig&) = delete;

    // $XDG_CONFIG_HOME/plasma-org.kde.plasma.desktop-appletsrc.
    static QString defaultFile();
    // The image as written (a file URI, a path, or a wallpaper package folder); none when no
    // desktop shows a single image.
    static std::optional<QString> imageIn(const QString& configText);

    std::optional<QString> image() const { return image_; }

    // Called from the main loop after the image changed.
    std::function<void()> onChange;

private:
    void reread();
    void watch();

    QString filePath_;
    QFileSystemWatcher watcher_;
    std::optional<QString> image_;
};

} // namespace orlet
