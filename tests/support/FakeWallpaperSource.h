#pragma once

#include "Settings/WallpaperSource.h"

namespace orlet::test {

// A desktop whose wallpaper the test names; change() announces it as the desktop would.
class FakeWallpaperSource : public WallpaperSource {
public:
    std::optional<QString> imagePath() const override { return path; }

    void change(std::optional<QString> newPath) {
        path = std::move(newPath);
        if (onChange) {
            onChange();
        }
    }

    std::optional<QString> path;
};

} // namespace orlet::test
