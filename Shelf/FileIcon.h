#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>
#include <functional>

namespace orlet {

// The icon-theme name a file is shown with: its MIME type's icon.
class FileIcon {
public:
    static inline const QString fallbackName = QStringLiteral("text-x-generic");

    // The MIME type of the file at `path`, by name and, where the name does not tell, by
    // content; a folder is "inode/directory".
    static QMimeType mimeType(const QByteArray& path);
    // The type's own icon if the theme has it, else its generic one, else `fallbackName`.
    static QString name(const QMimeType& type, const std::function<bool(const QString&)>& hasIcon);
    // The icon name for a file, looked up in the desktop's icon theme; without a GUI
    // application there is no theme to ask and the type's own name is taken.
    static QString forPath(const QByteArray& path);
};

} // namespace orlet
