/*
 * Resolves a desktop id to its entry's Icon= value, keeping it only when it draws, and caches that
 * answer per id. image() then loads the picture from a file path or from the icon theme and caches
 * it per id and size. Neither cache ever drops an entry, so each answer and picture stays as first
 * found.
 */
#include "Style/views/AppIcons.h"

#include "Platform/DesktopEntries.h"

#include <QIcon>
#include <QImageReader>

namespace orlet {

namespace {

constexpr QSize fallbackSize(64, 64);

bool isPath(const QString& icon) {
    // Only an absolute path is read as a file; any other Icon= value is a theme name.
    return icon.startsWith(QLatin1Char('/'));
}

// Entries often name a theme icon with the file's extension ("tool.png"); the theme knows it
// without.
QString themeName(const QString& icon) {
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        if (icon.endsWith(QLatin1String(extension))) {
            // Each listed extension is four characters long, so chopped(4) removes exactly it:
            // "tool.png" becomes "tool".
            return icon.chopped(4);
        }
    }
    return icon;
}

bool draws(const QString& icon) {
    if (icon.isEmpty()) {
        return false;
    }
    if (isPath(icon)) {
        return QImageReader(icon).canRead();
    }
    return QIcon::hasThemeIcon(icon) || QIcon::hasThemeIcon(themeName(icon));
}

QImage load(const QString& icon, QSize size) {
    if (isPath(icon)) {
        QImageReader reader(icon);
        const QSize natural = reader.size();
        if (natural.isValid()) {
            // Fits the natural size inside `size` keeping its proportions: 128×64 into 64×64 gives
            // 64×32. With no known size the file is read at its own.
            reader.setScaledSize(natural.scaled(size, Qt::KeepAspectRatio));
        }
        return reader.read();
    }
    const QIcon themed =
        QIcon::hasThemeIcon(icon) ? QIcon::fromTheme(icon) : QIcon::fromTheme(themeName(icon));
    return themed.pixmap(size).toImage();
}

} // namespace

AppIcons::AppIcons(const DesktopEntries& entries) : entries_(entries) {}

const QString& AppIcons::iconOf(const QString& desktopId) {
    auto found = icons_.find(desktopId);
    if (found == icons_.end()) {
        QString icon;
        if (const std::optional<DesktopEntry> entry = entries_.find(desktopId.toStdString())) {
            icon = QString::fromStdString(entry->icon);
        }
        // An empty Icon=, an unknown id and an icon that does not draw are all stored as "", so
        // none is looked up again.
        found = icons_.insert(desktopId, draws(icon) ? icon : QString());
    }
    return *found;
}

bool AppIcons::has(const QString& desktopId) {
    return !iconOf(desktopId).isEmpty();
}

QImage AppIcons::image(const QString& desktopId, QSize requested) {
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : fallbackSize;
    const QString& icon = iconOf(desktopId);
    if (icon.isEmpty()) {
        return {};
    }
    const QString key =
        QStringLiteral("%1 %2x%3").arg(desktopId).arg(size.width()).arg(size.height());
    auto found = images_.find(key);
    if (found == images_.end()) {
        found = images_.insert(key, load(icon, size));
    }
    return *found;
}

ImageProvider::Source AppIcons::source() {
    return [this](const QString& desktopId, const QSize& requested) {
        return image(desktopId, requested);
    };
}

} // namespace orlet
