#pragma once

#include "Platform/DesktopEntries.h"
#include "TemporaryDirectory.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <string>

namespace orlet::test {

// Applications installed in a private data folder, their theme icons in a private icon theme
// that is the current theme while this object lives (the previous one comes back after).
class InstalledApps {
public:
    InstalledApps();
    ~InstalledApps();
    InstalledApps(const InstalledApps&) = delete;
    InstalledApps& operator=(const InstalledApps&) = delete;

    // An application whose Icon= names `iconName` in the theme, a square of `colour`.
    void addThemed(const std::string& desktopId, const std::string& iconName, QColor colour);
    // An application whose Icon= is the absolute path of a square of `colour`; the path.
    std::string addWithPath(const std::string& desktopId, QColor colour);
    // The same with a picture of its own.
    std::string addWithPath(const std::string& desktopId, const QImage& picture);
    // An application whose Icon= line says `icon` as written (nothing drawn for it).
    void add(const std::string& desktopId, const std::string& icon);

    const DesktopEntries& entries() const { return entries_; }
    const std::filesystem::path& path() const { return directory_.path(); }

private:
    TemporaryDirectory directory_;
    DesktopEntries entries_;
    QString previousTheme_;
    QStringList previousSearchPaths_;
};

} // namespace orlet::test
