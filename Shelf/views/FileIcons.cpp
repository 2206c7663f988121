/*
 * Looks up theme icons by name for the image provider. source wraps image, so each id the provider
 * is asked for is taken as an icon name.
 */
#include "Shelf/views/FileIcons.h"

#include <QIcon>

namespace orlet {

bool FileIcons::has(const QString& iconName) {
    return !iconName.isEmpty() && QIcon::hasThemeIcon(iconName);
}

QImage FileIcons::image(const QString& iconName, QSize requested) {
    if (!has(iconName)) {
        return {};
    }
    // An invalid or empty request, such as 0 × 0, falls back to 64 × 64.
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : QSize(64, 64);
    return QIcon::fromTheme(iconName).pixmap(size).toImage();
}

ImageProvider::Source FileIcons::source() {
    return [](const QString& id, const QSize& requested) { return image(id, requested); };
}

} // namespace orlet
