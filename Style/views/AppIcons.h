#pragma once

#include "Style/views/ImageProvider.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace orlet {

class DesktopEntries;

// Applications' icons by desktop id, from their entry's Icon=: a name in the icon theme or an
// absolute path. Each application is looked up once and each picture drawn once per size, so a
// wing that shows the same icon again reads no file. Main thread only: theme icons come from
// QIcon, which is not safe elsewhere (views load them synchronously).
class AppIcons {
public:
    explicit AppIcons(const DesktopEntries& entries);

    // Whether the application has an icon that draws; views show their fallback without one.
    bool has(const QString& desktopId);
    // The icon at `requested` (64 × 64 when invalid), keeping its shape; null without one.
    QImage image(const QString& desktopId, QSize requested);
    // Serves "image://orlet/app/<desktop id>".
    ImageProvider::Source source();

private:
    // The entry's Icon= when it draws, else "" (also for an unknown id); looked up once.
    const QString& iconOf(const QString& desktopId);

    const DesktopEntries& entries_;
    QHash<QString, QString> icons_;
    QHash<QString, QImage> images_; ///< by "<desktop id> <width>x<height>"
};

} // namespace orlet
