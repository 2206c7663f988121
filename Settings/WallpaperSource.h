#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orlet {

// Where the desktop's wallpaper image is: the desktop's own settings, or a fake in tests.
class WallpaperSource {
public:
    virtual ~WallpaperSource() = default;

    // The local file the desktop shows now; none when the desktop names no local image.
    virtual std::optional<QString> imagePath() const = 0;

    // Called on the main thread after the desktop's wallpaper setting changed.
    std::function<void()> onChange;
};

} // namespace orlet
