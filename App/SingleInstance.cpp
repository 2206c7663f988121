/*
 * Lets one copy per user own a local socket and lets later starts hand their URLs to it. A start
 * first calls handOff; when nobody answers, it calls listen, which removes any stale socket and
 * serves connections. Each connection may send a startup-id line, then one URL per line. When its
 * input ends, the server splits the lines and calls onStartupId, then onURLs or
 * onStartWithoutURLs. Both sides first check through PrivateFolder that the socket's folder is
 * private.
 */
#include "App/SingleInstance.h"

#include "OrletKit/OrletAPI.h"
#include "Platform/Log.h"
#include "Platform/PrivateFolder.h"

#include <QFile>
#include <QLocalSocket>
#include <filesystem>

namespace orlet {

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

// Only an absolute XDG_RUNTIME_DIR is used; an empty or relative value falls back to the activity
// socket's folder.
QString SingleInstance::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/'))) {
        return runtime + QStringLiteral("/orlet-instance");
    }
    // A shared temporary folder would let another user take the name first and receive our
    // URLs; the folder of the activity socket is ours alone.
    const std::filesystem::path folder =
        std::filesystem::path(OrletAPI::socketPath()).parent_path();
    return QFile::decodeName(QByteArray::fromStdString((folder / "orlet-instance").string()));
}

// Any filesystem_error from PrivateFolder::prepare with Loose::refuse is logged together with
// `doing` and becomes false, so neither handOff nor listen touches the socket then.
bool SingleInstance::folderIsPrivate(const char* doing) const {
    const std::filesystem::path socket(QFile::encodeName(path_).toStdString());
    try {
        PrivateFolder::prepare(socket.parent_path(), PrivateFolder::Loose::refuse);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        qCWarning(logApp()) << "Cannot" << doing << "at" << path_ << "because" << error.what();
        return false;
    }
}

namespace {

// A line no URL can be: the start's startup-notification id follows it.
const QByteArray startupIdLine = QByteArrayLiteral("#startup-id ");

} // namespace

bool SingleInstance::handOff(const QStringList& urls, const QByteArray& startupId) {
    if (!folderIsPrivate("hand over to a running Orlet")) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path_);
    // Waits 500 ms: a missing or stale socket fails here, and the caller goes on to listen
    // instead.
    if (!socket.waitForConnected(500)) {
        return false;
    }
    // An id containing a newline would split into a second line that is read as a URL, so such an
    // id is not sent at all.
    if (!startupId.isEmpty() && !startupId.contains('\n')) {
        socket.write(startupIdLine + startupId + '\n');
    }
    for (const QString& url : urls) {
        socket.write(url.toUtf8() + '\n');
    }
    socket.flush();
    // The bytes must leave before the disconnect, because the server reads the hand-over only once
    // the connection ends.
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(1000);
    }
    return true;
}

bool SingleInstance::listen() {
    if (!folderIsPrivate("listen for other starts")) {
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered handOff: a socket left here belongs to a program that is gone.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        qCWarning(logApp()) << "Cannot listen for other starts at" << path_ << ":"
                            << server_->errorString();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // Qt stops reading once the buffer is full, so a writer that never stops costs
            // no more than this before it is dropped.
            socket->setReadBufferSize(maxHandOffBytes + 1);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Checked on every chunk: more than maxHandOffBytes, for example 65,537 bytes,
                // aborts the connection before it ends, so none of its URLs are delivered.
                if (socket->bytesAvailable() > maxHandOffBytes) {
                    qCWarning(logApp()) << "Dropped a start that handed over more than"
                                        << maxHandOffBytes << "bytes of URLs at" << path_;
                    socket->abort();
                }
            });
            connect(socket, &QLocalSocket::readChannelFinished, socket, [this, socket] {
                // A second guard at the end: an oversized hand-over is ignored even if
                // readChannelFinished still arrives.
                if (socket->bytesAvailable() > maxHandOffBytes) {
                    return;
                }
                QStringList urls;
                QByteArray startupId;
                // A trailing newline leaves an empty last piece, which is skipped below; when
                // several startup-id lines are sent, only the last one is kept.
                const QList<QByteArray> lines = socket->readAll().split('\n');
                for (const QByteArray& line : lines) {
                    if (line.startsWith(startupIdLine)) {
                        startupId = line.mid(startupIdLine.size());
                    } else if (!line.isEmpty()) {
                        urls << QString::fromUtf8(line);
                    }
                }
                // The id goes first so that the window shown for these URLs can take it.
                if (!startupId.isEmpty() && onStartupId) {
                    onStartupId(startupId);
                }
                if (urls.isEmpty()) {
                    if (onStartWithoutURLs) {
                        onStartWithoutURLs();
                    }
                } else if (onURLs) {
                    onURLs(urls);
                }
            });
        }
    });
    return true;
}

} // namespace orlet
