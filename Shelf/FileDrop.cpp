/*
 * Reads and writes the file lists carried by drag and drop and the clipboard, keeping paths as raw
 * bytes throughout. Incoming lists are split into lines and stray unescaped bytes are
 * percent-encoded. Each URI is then parsed strictly and reduced by localPath to path bytes, and
 * fileUrl rebuilds one canonical URL from them. Outgoing data encodes each absolute path once and
 * writes it into both the URI list and GNOME's copied-files form.
 */
#include "Shelf/FileDrop.h"

#include <QMimeData>

namespace orlet {
namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// QUrl decodes raw bytes as UTF-8, which would lose the ones that are not; encoding them first
// keeps them. A '%' that starts no escape stands for itself.
QByteArray escapeRawBytes(const QByteArray& line) {
    QByteArray escaped;
    escaped.reserve(line.size());
    for (qsizetype at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        // A '%' followed by two hex digits is kept as an escape, and any other '%' becomes "%25".
        // So "%41" stays as it is, and "%zz" gives "%25zz".
        if (byte == '%' &&
            !(at + 2 < line.size() && isHexDigit(line[at + 1]) && isHexDigit(line[at + 2]))) {
            escaped += "%25";
        } else if (byte <= 0x20 || byte >= 0x7f) {
            escaped += '%';
            escaped += QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

QByteArray trimmedLine(QByteArray line) {
    // Lines were split on LF, so a CRLF list leaves a trailing CR to drop.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line.trimmed();
}

} // namespace

QList<QUrl> FileDrop::urlsFrom(const QMimeData& data) {
    if (data.hasFormat(uriListType)) {
        const QList<QUrl> urls = urlsFromUriList(data.data(uriListType));
        // A URI list with no local files falls back to GNOME's format when that is offered too.
        if (!urls.isEmpty()) {
            return urls;
        }
    }
    if (data.hasFormat(gnomeCopiedFilesType)) {
        return urlsFromGnomeCopiedFiles(data.data(gnomeCopiedFilesType));
    }
    return {};
}

QList<QUrl> FileDrop::urlsFromUriList(const QByteArray& list) {
    QList<QUrl> urls;
    for (const QByteArray& raw : list.split('\n')) {
        const QByteArray line = trimmedLine(raw);
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QUrl url = QUrl::fromEncoded(escapeRawBytes(line), QUrl::StrictMode);
        if (const auto path = localPath(url)) {
            urls.append(fileUrl(*path));
        }
    }
    return urls;
}

QList<QUrl> FileDrop::urlsFromGnomeCopiedFiles(const QByteArray& contents) {
    QList<QByteArray> lines = contents.split('\n');
    if (!lines.isEmpty()) {
        const QByteArray action = trimmedLine(lines.first());
        // The first line is dropped only when it names an action, so a list without one keeps its
        // first URI.
        if (action == "copy" || action == "cut") {
            lines.removeFirst();
        }
    }
    return urlsFromUriList(lines.join('\n'));
}

std::unique_ptr<QMimeData> FileDrop::mimeDataFor(const QList<QByteArray>& paths) {
    QByteArray uriList;
    // GNOME's form starts with the action, and each file is appended on its own line. With no
    // usable paths, the URI list is empty and this stays "copy".
    QByteArray copied = "copy";
    for (const QByteArray& path : paths) {
        if (!path.startsWith('/')) {
            continue;
        }
        const QByteArray encoded = fileUrl(path).toEncoded();
        uriList += encoded + "\r\n";
        copied += '\n' + encoded;
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(uriListType, uriList);
    data->setData(gnomeCopiedFilesType, copied);
    return data;
}

std::optional<QByteArray> FileDrop::localPath(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
        return std::nullopt;
    }
    // The fully encoded path is ASCII, so toLatin1 loses nothing, and decoding it yields the
    // original bytes.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A relative path, or one holding a NUL byte, is refused.
    if (!path.startsWith('/') || path.contains('\0')) {
        return std::nullopt;
    }
    // "/a/b/" becomes "/a/b"; the root keeps its one slash.
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return path;
}

QUrl FileDrop::fileUrl(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace orlet
