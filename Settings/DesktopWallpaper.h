#pragma once

#include "Settings/GnomeWallpaperSettings.h"
#include "Settings/PlasmaWallpaperConfig.h"
#include "Settings/WallpaperSource.h"

namespace orlet {

// The wallpaper the desktop's own settings name: KDE Plasma's on a Plasma session, else GNOME's
// GSettings key, each falling back to the other. Only existing local files count.
class DesktopWallpaper : public WallpaperSource {
public:
    // Plasma's file under $XDG_CONFIG_HOME; which desktop runs from $XDG_CURRENT_DESKTOP.
    DesktopWallpaper();
    explicit DesktopWallpaper(QString plasmaConfigFile);

    std::optional<QString> imagePath() const override;

    // The local path a setting names: a file URI (percent-decoded, host empty or "localhost"),
    // an absolute path, either one quoted as `gsettings get` prints it; none for anything else.
    static std::optional<QString> pathFromUri(const QString& uri);
    // A wallpaper package folder stands for its largest image in contents/images.
    static std::optional<QString> imageFileAt(const QString& path);

private:
    void settingChanged();

    GnomeWallpaperSettings gnome_;
    PlasmaWallpaperConfig plasma_;
    bool plasmaFirst_ = false;
};

} // namespace orlet
