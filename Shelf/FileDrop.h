#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QMimeData;

namespace orlet {

// Files crossing between programs by drag and drop. A path is bytes: on the wire every byte
// that is not plainly safe is percent-encoded, so names with spaces, newlines, '#', '%' or
// bytes that are not UTF-8 arrive and leave unchanged.
class FileDrop {
public:
    static inline const QString uriListType = QStringLiteral("text/uri-list");
    // What GNOME's file manager offers and reads: "copy" or "cut", then one URI a line.
    static inline const QString gnomeCopiedFilesType =
        QStringLiteral("x-special/gnome-copied-files");

    // The local files of a drop, in the order given: from its URI list, or else from GNOME's
    // copied files. Anything that is not a local file (a web link) is left out.
    static QList<QUrl> urlsFrom(const QMimeData& data);
    // The local files of a text/uri-list: one URI a line, LF or CRLF, lines starting with '#'
    // are comments. Bytes a sloppy source left unencoded are taken as they are.
    static QList<QUrl> urlsFromUriList(const QByteArray& list);
    static QList<QUrl> urlsFromGnomeCopiedFiles(const QByteArray& contents);

    // What a file dragged out carries: its URI list and GNOME's copied files. Paths that are
    // not absolute are left out.
    static std::unique_ptr<QMimeData> mimeDataFor(const QList<QByteArray>& paths);

    // The path bytes of a local file URL (no host, or "localhost"), without a trailing slash;
    // absent for any other URL.
    static std::optional<QByteArray> localPath(const QUrl& url);
    // The file URL of an absolute path, every byte but '/' and the unreserved ones encoded.
    static QUrl fileUrl(const QByteArray& path);
};

} // namespace orlet
