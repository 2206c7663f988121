/*
 * Finds the image file behind the desktop wallpaper from two settings sources, gnome_'s picture
 * URI and plasma_'s image, asking plasma_ first in a session whose XDG_CURRENT_DESKTOP lists KDE.
 * Each value goes through pathFromUri and then imageFileAt, which accepts a plain file or a
 * wallpaper package folder, and the first one that resolves wins. Change notices from either
 * source are forwarded to onChange.
 */
#include "Settings/DesktopWallpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <array>

namespace orlet {
namespace {

bool isPlasmaSession() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

// Pixels of a package image named like "1920x1080.png"; 0 when the name says nothing.
qint64 areaNamedIn(const QFileInfo& file) {
    // Example: "1920x1080.png" gives 2073600, while "3x2x1.png" or "dark.png" gives 0.
    const QStringList sides = file.completeBaseName().split(u'x');
    if (sides.size() != 2) {
        return 0;
    }
    bool wide = false;
    bool high = false;
    const qint64 width = sides[0].toLongLong(&wide);
    const qint64 height = sides[1].toLongLong(&high);
    return wide && high && width > 0 && height > 0 ? width * height : 0;
}

} // namespace

DesktopWallpaper::DesktopWallpaper() : DesktopWallpaper(PlasmaWallpaperConfig::defaultFile()) {}

DesktopWallpaper::DesktopWallpaper(QString plasmaConfigFile)
    : plasma_(std::move(plasmaConfigFile)), plasmaFirst_(isPlasmaSession()) {
    gnome_.onChange = [this] { settingChanged(); };
    plasma_.onChange = [this] { settingChanged(); };
}

std::optional<QString> DesktopWallpaper::imagePath() const {
    const std::optional<QString> gnome = gnome_.pictureUri();
    const std::optional<QString> plasma = plasma_.image();
    for (const std::optional<QString>& setting :
         plasmaFirst_ ? std::array{plasma, gnome} : std::array{gnome, plasma}) {
        if (!setting) {
            continue;
        }
        if (const std::optional<QString> path = pathFromUri(*setting)) {
            if (std::optional<QString> image = imageFileAt(*path)) {
                return image;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> DesktopWallpaper::pathFromUri(const QString& uri) {
    QString text = uri.trimmed();
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\'')) {
        text = text.mid(1, text.size() - 2);
    }
    if (text.startsWith(u'/')) {
        return QDir::cleanPath(text);
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("file") ||
        !(url.host().isEmpty() || url.host() == QStringLiteral("localhost"))) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/')) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

std::optional<QString> DesktopWallpaper::imageFileAt(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) {
        return info.absoluteFilePath();
    }
    if (!info.isDir()) {
        return std::nullopt;
    }
    // A folder is read as a package whose images sit in contents/images, listed by name.
    const QFileInfoList images = QDir(QDir(path).filePath(QStringLiteral("contents/images")))
                                     .entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    if (images.isEmpty()) {
        return std::nullopt;
    }
    const auto largest =
        std::max_element(images.begin(), images.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return areaNamedIn(a) < areaNamedIn(b);
        });
    return largest->absoluteFilePath();
}

void DesktopWallpaper::settingChanged() {
    // Nothing happens while no callback is set.
    if (onChange) {
        onChange();
    }
}

} // namespace orlet
