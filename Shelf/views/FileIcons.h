#pragma once

#include "Style/views/ImageProvider.h"

#include <QString>

namespace orlet {

// Files' icons by icon-theme name (the shelf's "iconName" role), for "image://orlet/file/<name>".
// Main thread only, like every QIcon look-up.
class FileIcons {
public:
    // Whether the theme draws that name; tiles show a plain document symbol otherwise.
    static bool has(const QString& iconName);
    // The icon at `requested` (64 × 64 when invalid); null when the theme has none.
    static QImage image(const QString& iconName, QSize requested);
    static ImageProvider::Source source();
    static constexpr const char* sourceName = "file";
};

} // namespace orlet
