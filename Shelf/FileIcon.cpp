/*
 * Chooses an icon-theme name for a file from its MIME type. mimeType detects the type, and name
 * tries the type's own and generic icon names against a theme test. forPath joins the two, picking
 * the test by whether a GUI application exists.
 */
#include "Shelf/FileIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <filesystem>
#include <system_error>

namespace orlet {

QMimeType FileIcon::mimeType(const QByteArray& path) {
    const QMimeDatabase database;
    const QString name = QFile::decodeName(path);
    // The path survives a round trip through Qt's file-name codec only when Qt can open it under
    // that name.
    if (QFile::encodeName(name) == path) {
        return database.mimeTypeForFile(name);
    }
    // Qt cannot open a name that is not UTF-8: the folder test and the name's extension do.
    std::error_code error;
    // The error_code form reports failure instead of throwing; a failed test falls through to the
    // extension match.
    if (std::filesystem::is_directory(std::filesystem::path(path.toStdString()), error)) {
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    }
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

QString FileIcon::name(const QMimeType& type, const std::function<bool(const QString&)>& hasIcon) {
    for (const QString& candidate : {type.iconName(), type.genericIconName()}) {
        if (!candidate.isEmpty() && hasIcon(candidate)) {
            return candidate;
        }
    }
    return fallbackName;
}

QString FileIcon::forPath(const QByteArray& path) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        // Since every name is accepted, the type's own icon name is chosen whenever it is
        // non-empty.
        return name(mimeType(path), [](const QString&) { return true; });
    }
    return name(mimeType(path), [](const QString& icon) { return QIcon::hasThemeIcon(icon); });
}

} // namespace orlet
