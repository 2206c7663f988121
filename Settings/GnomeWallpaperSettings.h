#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct _GSettings;

namespace orlet {

// GNOME's wallpaper setting, read through GSettings: "picture-uri" of
// org.gnome.desktop.background, or "picture-uri-dark" while the desktop prefers dark and one is
// set. A schema that is not installed leaves the setting absent; GSettings would abort the
// process on it. Main thread only.
class GnomeWallpaperSettings {
public:
    static inline const QString backgroundSchema = QStringLiteral("org.gnome.desktop.background");
    static inline const QString interfaceSchema = QStringLiteral("org.gnome.desktop.interface");

    explicit GnomeWallpaperSettings(const QString& background = backgroundSchema,
                                    const QString& interface = interfaceSchema);
    ~GnomeWallpaperSettings();
    GnomeWallpaperSettings(const GnomeWallpaperSettings&) = delete;
    GnomeWallpaperSettings& operator=(const GnomeWallpaperSettings&) = delete;

    // Whether the background schema is installed.
    bool isAvailable() const { return background_ != nullptr; }
    // The URI as stored; none when the schema is missing or the value is empty.
    std::optional<QString> pictureUri() const;

    // Called from the main loop after one of the keys above changed.
    std::function<void()> onChange;

private:
    struct Release {
        void operator()(_GSettings* settings) const;
    };
    using Settings = std::unique_ptr<_GSettings, Release>;

    static void changed(_GSettings* settings, const char* key, void* self);
    bool prefersDark() const;

    Settings background_;
    Settings interface_;
    bool hasDarkPicture_ = false;
    bool hasColorScheme_ = false;
};

} // namespace orlet
