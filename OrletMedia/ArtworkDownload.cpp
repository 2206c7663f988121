/*
 * Downloads one image with a hand-built GET request on a raw socket, feeding each piece it reads
 * into an HttpResponseParser capped at `maximumBytes`. The constructor defers the start to the
 * event loop, and `request` opens the socket and writes the request once it is connected or
 * encrypted. `received` drives the parser and decides between a redirect, a failure and
 * completion, while `closed` settles a response that ends with the connection. `finish` drops the
 * socket and calls `done_` at most once, because it clears `done_` before the call.
 */
#include "OrletMedia/ArtworkDownload.h"

#include <QSslSocket>
#include <QTimer>
#include <utility>

namespace orlet {
namespace {

bool isWeb(const QUrl& url) {
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray requestFor(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A host containing ':' is an IPv6 literal, which needs brackets in the Host header, as in
    // [::1]:8080.
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    if (url.port() != -1) {
        host += ':' + QByteArray::number(url.port());
    }
    // Connection: close lets the server end the body by closing the connection, and `closed`
    // handles that case.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nAccept: image/*\r\nAccept-Encoding: identity\r\nConnection: close\r\n"
           "User-Agent: Orlet\r\n\r\n";
}

} // namespace

ArtworkDownload::ArtworkDownload(const QUrl& url, std::size_t maximumBytes,
                                 std::function<void(std::optional<std::string>)> done,
                                 QObject* parent)
    : QObject(parent), maximumBytes_(maximumBytes), done_(std::move(done)), url_(url),
      parser_(maximumBytes) {
    // Started from the loop, so `done` never runs inside the caller.
    QTimer::singleShot(0, this, [this] {
        // A URL that is not http(s) or has no host fails through `finish` without opening any
        // socket.
        if (isWeb(url_)) {
            request(url_);
        } else {
            finish(std::nullopt);
        }
    });
}

ArtworkDownload::~ArtworkDownload() {
    dropSocket();
}

void ArtworkDownload::cancel() {
    // With `done_` cleared, any later path into `finish` finds nothing to call.
    done_ = nullptr;
    dropSocket();
}

void ArtworkDownload::request(const QUrl& url) {
    // Every request, including each redirect, gets a fresh socket and parser. `url_` becomes the
    // base for resolving the next Location.
    dropSocket();
    url_ = url;
    parser_ = HttpResponseParser(maximumBytes_);
    const QByteArray head = requestFor(url);
    QSslSocket* secure = nullptr;
    if (url.scheme() == QLatin1String("https")) {
        secure = new QSslSocket(this);
        socket_ = secure;
        // The request is written only after the TLS handshake for https, or after the TCP connect
        // for http.
        connect(secure, &QSslSocket::encrypted, this, [this, head] { socket_->write(head); });
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QAbstractSocket::connected, this, [this, head] { socket_->write(head); });
    }
    socket_->setReadBufferSize(socketBufferSize);
    connect(socket_, &QAbstractSocket::readyRead, this, &ArtworkDownload::received);
    connect(socket_, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // A remote close is not a failure in itself, because a response without a length
                // ends that way.
                if (error == QAbstractSocket::RemoteHostClosedError) {
                    closed();
                } else {
                    finish(std::nullopt);
                }
            });
    // Both this signal and the error path can reach `closed`. The second caller returns at its
    // null check.
    connect(socket_, &QAbstractSocket::disconnected, this, &ArtworkDownload::closed);
    if (secure != nullptr) {
        secure->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    } else {
        socket_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    }
}

void ArtworkDownload::received() {
    // `socket_` is checked on every turn because `finish` or `request` inside the loop clears it
    // or replaces it.
    while (socket_ != nullptr && socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->read(socketBufferSize);
        const HttpResponseParser::State state = parser_.feed(
            std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        if (state == HttpResponseParser::State::head) {
            continue;
        }
        if (state == HttpResponseParser::State::failed) {
            finish(std::nullopt);
            return;
        }
        // A redirect is decided as soon as the head is parsed, without reading its body.
        if (isRedirect(parser_.status())) {
            const std::optional<std::string> location = parser_.header("location");
            const QUrl next =
                location ? url_.resolved(QUrl(QString::fromStdString(*location))) : QUrl();
            const bool downgrade =
                url_.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
            // `redirects_` counts across the whole chain, so the sixth redirect fails.
            if (!isWeb(next) || downgrade || ++redirects_ > maximumRedirects) {
                finish(std::nullopt);
            } else {
                request(next);
            }
            return;
        }
        if (parser_.status() != 200) {
            finish(std::nullopt);
            return;
        }
        // Any other state means the body is still arriving, so reading continues.
        if (state == HttpResponseParser::State::complete) {
            finish(parser_.takeBody());
            return;
        }
    }
}

void ArtworkDownload::closed() {
    if (socket_ == nullptr) {
        return;
    }
    // What arrived before the close is still to be read.
    received();
    // `received` may already have finished or redirected, leaving `socket_` null.
    if (socket_ == nullptr) {
        return;
    }
    const bool complete =
        parser_.close() == HttpResponseParser::State::complete && parser_.status() == 200;
    // The body counts only if the parser calls the response complete at the close and the status
    // was 200.
    finish(complete ? std::optional(parser_.takeBody()) : std::nullopt);
}

void ArtworkDownload::finish(std::optional<std::string> bytes) {
    dropSocket();
    if (auto done = std::exchange(done_, nullptr)) {
        // An empty body counts as no image.
        if (bytes && bytes->empty()) {
            bytes.reset();
        }
        done(std::move(bytes));
    }
}

void ArtworkDownload::dropSocket() {
    if (socket_ == nullptr) {
        return;
    }
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    // Disconnecting first keeps the signals that `abort` raises from re-entering `closed` or
    // `finish`. `deleteLater` is used because this socket may be the sender of the signal being
    // handled.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace orlet
