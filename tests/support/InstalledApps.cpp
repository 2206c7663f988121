/*
 * Creates a private data folder holding an applications/ folder and a one-size icon theme, then
 * makes that theme Qt's global icon theme and search path until the destructor restores the
 * previous ones. Each add call writes a .desktop file whose Icon= is a theme name, an absolute
 * path or free text; the themed and path forms also draw a 48-pixel square of a given colour.
 * entries_ reads the same folder, so the applications are visible through entries().
 */
#include "InstalledApps.h"

#include <QIcon>
#include <QImage>
#include <fstream>

namespace orlet::test {

namespace {

constexpr const char* themeName = "OrletTest";

QImage square(QColor colour) {
    // A 48×48 image filled with one colour, so a test can tell which icon was loaded from a single
    // pixel.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Members are initialised in declaration order, so directory_ exists before entries_ is built on
// it, and Qt's current theme and paths are saved before the body replaces them.
InstalledApps::InstalledApps()
    : entries_({directory_.path()}), previousTheme_(QIcon::themeName()),
      previousSearchPaths_(QIcon::themeSearchPaths()) {
    std::filesystem::create_directories(directory_.path() / "applications");
    const auto theme = directory_.path() / "icons" / themeName;
    std::filesystem::create_directories(theme / "48x48" / "apps");
    // One scalable directory covering sizes 8 to 512, so the single 48-pixel file serves any size
    // requested in that range.
    std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=" << themeName
                                         << "\nDirectories=48x48/apps\n\n[48x48/apps]\n"
                                            "Size=48\nType=Scalable\nMinSize=8\nMaxSize=512\n";
    QIcon::setThemeSearchPaths({QString::fromStdString((directory_.path() / "icons").string())});
    QIcon::setThemeName(QString::fromLatin1(themeName));
}

// Restores exactly what the constructor saved; a theme set by other code in the meantime is
// overwritten.
InstalledApps::~InstalledApps() {
    QIcon::setThemeSearchPaths(previousSearchPaths_);
    QIcon::setThemeName(previousTheme_);
}

void InstalledApps::addThemed(const std::string& desktopId, const std::string& iconName,
                              QColor colour) {
    // The file name matches iconName, which is how a theme lookup of that name finds the square.
    const auto file =
        directory_.path() / "icons" / themeName / "48x48" / "apps" / (iconName + ".png");
    square(colour).save(QString::fromStdString(file.string()));
    add(desktopId, iconName);
}

std::string InstalledApps::addWithPath(const std::string& desktopId, QColor colour) {
    return addWithPath(desktopId, square(colour));
}

std::string InstalledApps::addWithPath(const std::string& desktopId, const QImage& picture) {
    // Written beside, not inside, applications/; the returned path is exactly what the Icon= line
    // holds.
    const std::string file = (directory_.path() / (desktopId + "-icon.png")).string();
    picture.save(QString::fromStdString(file));
    add(desktopId, file);
    return file;
}

void InstalledApps::add(const std::string& desktopId, const std::string& icon) {
    // A minimal entry whose Name is the desktop id; adding the same id again overwrites the
    // earlier file.
    std::ofstream(directory_.path() / "applications" / (desktopId + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << desktopId << "\nIcon=" << icon << "\n";
}

} // namespace orlet::test
