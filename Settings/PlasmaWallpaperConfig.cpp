/*
 * Finds the Plasma desktop's wallpaper image in the applets config file and follows its changes.
 * The constructor connects both watcher signals to reread, starts watching, and parses the file
 * once without calling onChange. reread watches again, reparses, and calls onChange only when the
 * parsed image differs from the stored one. imageIn gathers each numbered containment's screen,
 * plugin and image in one pass over the lines, then picks one image by screen.
 */
#include "Settings/PlasmaWallpaperConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <map>

namespace orlet {
namespace {

const QString imagePlugin = QStringLiteral("org.kde.image");

struct Containment {
    std::optional<int> screen;
    std::optional<QString> plugin;
    std::optional<QString> image;
};

// "[Containments][3][Wallpaper]" becomes {"Containments", "3", "Wallpaper"}; none when the line
// is not a group header.
std::optional<QStringList> groupOf(const QString& line) {
    if (!line.startsWith(u'[') || !line.endsWith(u']')) {
        return std::nullopt;
    }
    // Strips the outer brackets and splits on "][": "[a][b]" gives "a][b", then {"a", "b"}.
    return line.mid(1, line.size() - 2).split(QStringLiteral("]["));
}

// KConfig's escapes in values.
QString unescaped(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            text += u' ';
            break;
        case 't':
            text += u'\t';
            break;
        case 'n':
            text += u'\n';
            break;
        case 'r':
            text += u'\r';
            break;
        // Any other escaped character stands for itself, so an escaped backslash yields one
        // backslash.
        default:
            text += value[i];
        }
    }
    return text;
}

} // namespace

PlasmaWallpaperConfig::PlasmaWallpaperConfig(QString filePath) : filePath_(std::move(filePath)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { reread(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this] { reread(); });
    watch();
    QFile file(filePath_);
    if (file.open(QIODevice::ReadOnly)) {
        image_ = imageIn(QString::fromUtf8(file.readAll()));
    }
}

QString PlasmaWallpaperConfig::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc"));
}

std::optional<QString> PlasmaWallpaperConfig::imageIn(const QString& configText) {
    std::map<int, Containment> containments;
    Containment* current = nullptr;
    bool inImageGroup = false;
    for (const QStringView rawLine : QStringView(configText).tokenize(u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (const std::optional<QStringList> group = groupOf(line)) {
            // Every header ends the previous group; keys under any group not picked below are
            // skipped because current stays null.
            current = nullptr;
            bool numbered = false;
            // The second part must be a number, the containment id, as in "[Containments][3]";
            // anything else leaves numbered false.
            const int id = group->size() >= 2 ? group->at(1).toInt(&numbered) : 0;
            if (group->first() == QStringLiteral("Containments") && numbered) {
                const QStringList rest = group->mid(2);
                inImageGroup = rest == QStringList{QStringLiteral("Wallpaper"), imagePlugin,
                                                   QStringLiteral("General")};
                // Only the bare containment group, which holds lastScreen and wallpaperplugin, and
                // its image plugin's General group, which holds Image, feed the same entry.
                if (rest.isEmpty() || inImageGroup) {
                    current = &containments[id];
                }
            }
            continue;
        }
        if (current == nullptr) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            continue;
        }
        QString key = line.left(equals).trimmed();
        // "Image[$e]" asks for shell expansion; the value is still the image.
        if (const qsizetype flags = key.indexOf(QStringLiteral("[$")); flags >= 0) {
            key.truncate(flags);
        }
        // Example: the line "lastScreen = 1" gives the key "lastScreen" and the value "1".
        const QString value = unescaped(line.mid(equals + 1).trimmed());
        if (inImageGroup) {
            if (key == QStringLiteral("Image") && !value.isEmpty()) {
                current->image = value;
            }
        } else if (key == QStringLiteral("lastScreen")) {
            bool isNumber = false;
            const int screen = value.toInt(&isNumber);
            if (isNumber) {
                current->screen = screen;
            }
        } else if (key == QStringLiteral("wallpaperplugin")) {
            current->plugin = value;
        }
    }
    // A slideshow or another plugin leaves a stale image behind; only the image plugin counts.
    std::optional<std::pair<int, QString>> best;
    for (const auto& [id, containment] : containments) {
        // A containment with no wallpaperplugin key still counts.
        if (!containment.image || (containment.plugin && *containment.plugin != imagePlugin)) {
            continue;
        }
        // Screen 0 first, then the other screens, then containments on no screen.
        const int rank = containment.screen && *containment.screen >= 0
                             ? *containment.screen
                             : std::numeric_limits<int>::max();
        // Strictly smaller wins, and the map runs in ascending id order, so equal ranks keep the
        // lowest id. Example: id 1 on screen 1 and id 2 on screen 0 give ranks 1 and 0, so id 2's
        // image wins; lastScreen -1 ranks like no screen.
        if (!best || rank < best->first) {
            best = std::pair(rank, *containment.image);
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->second;
}

// The folder too: saving replaces the file, and a replaced file is no longer watched.
void PlasmaWallpaperConfig::watch() {
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder)) {
        watcher_.addPath(folder);
    }
    // A file that does not exist yet is not watched; the folder's change signal later runs reread,
    // which calls watch again to add it.
    if (QFileInfo::exists(filePath_) && !watcher_.files().contains(filePath_)) {
        watcher_.addPath(filePath_);
    }
}

void PlasmaWallpaperConfig::reread() {
    watch();
    std::optional<QString> image;
    QFile file(filePath_);
    if (file.open(QIODevice::ReadOnly)) {
        image = imageIn(QString::fromUtf8(file.readAll()));
    }
    // Changes to other files in the folder also land here; an unchanged result, including none
    // followed by none, stays silent.
    if (image == image_) {
        return;
    }
    image_ = std::move(image);
    if (onChange) {
        onChange();
    }
}

} // namespace orlet
