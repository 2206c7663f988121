/*
 * Opens local files and shows them in the file manager, through an injected opener or a D-Bus
 * call. open turns the URL into path bytes and back into one canonical file URL for the opener.
 * showInFolder sends ShowItems asynchronously; if that call errors or times out, it opens the
 * containing folder through the same opener. URLs that are not local files are logged and dropped.
 */
#include "Shelf/DBusFileActions.h"

#include "Platform/Log.h"
#include "Shelf/FileDrop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orlet {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// The folder holding `path` (absolute): "/a/b/" for "/a/b/c" and "/a/b/c/", "/" for "/c".
QByteArray folderOf(QByteArray path) {
    // Trailing slashes go first so that a folder path names its parent. "/a/b/c/" becomes
    // "/a/b/c", whose last '/' at index 4 gives "/a/b/"; "/" alone stays "/".
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return path.left(path.lastIndexOf('/') + 1);
}

QString shown(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

DBusFileActions::DBusFileActions(QDBusConnection sessionBus, Opener openUrl, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)), openUrl_(std::move(openUrl)) {}

void DBusFileActions::open(const QUrl& file) {
    const auto path = FileDrop::localPath(file);
    if (!path) {
        qCWarning(logApp()) << "Cannot open" << shown(file) << "because it is not a local file";
        return;
    }
    openWithDefault(FileDrop::fileUrl(*path));
}

void DBusFileActions::showInFolder(const QUrl& file) {
    const auto path = FileDrop::localPath(file);
    if (!path) {
        qCWarning(logApp()) << "Cannot show" << shown(file)
                            << "in its folder because it is not a local file";
        return;
    }
    // The URI is rebuilt from the bytes so the file manager gets one spelling of every name.
    const QString uri = QString::fromLatin1(FileDrop::fileUrl(*path).toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                       fileManagerService, "ShowItems");
    // ShowItems takes the URIs to select and a startup id, sent empty.
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, showItemsTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, folder = *path, uri] {
                // The watcher is parented to this object; deleteLater frees it once this handler
                // returns.
                watcher->deleteLater();
                if (watcher->isError()) {
                    qCInfo(logApp()) << "No file manager showed" << uri << "("
                                     << watcher->error().name() << "), opening its folder instead";
                    openFolderOf(folder);
                }
            });
}

void DBusFileActions::openFolderOf(const QByteArray& path) {
    openWithDefault(FileDrop::fileUrl(folderOf(path)));
}

void DBusFileActions::openWithDefault(const QUrl& url) {
    // An empty opener counts as a refusal, so the warning is logged in both cases.
    if (!openUrl_ || !openUrl_(url)) {
        qCWarning(logApp()) << "Cannot open" << shown(url) << "because no application took it";
    }
}

} // namespace orlet
