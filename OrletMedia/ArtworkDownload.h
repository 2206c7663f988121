#pragma once

#include "OrletMedia/HttpResponseParser.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

class QTcpSocket;

namespace orlet {

// One http(s) image fetched on this thread, at the pace it is read: the socket holds at most
// `socketBufferSize` bytes for us, so a server that sends without end is read a piece at a
// time and dropped at the cap. Redirects are followed, never from https to http.
class ArtworkDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumRedirects = 5;
    static constexpr qint64 socketBufferSize = 64 * 1024;

    // `done` runs once, later, with the image or with none when the download failed.
    ArtworkDownload(const QUrl& url, std::size_t maximumBytes,
                    std::function<void(std::optional<std::string>)> done,
                    QObject* parent = nullptr);
    ~ArtworkDownload() override;

    // Stops at once; `done` does not run.
    void cancel();

private:
    void request(const QUrl& url);
    void received();
    void closed();
    void finish(std::optional<std::string> bytes);
    void dropSocket();

    std::size_t maximumBytes_;
    std::function<void(std::optional<std::string>)> done_;
    QUrl url_;
    int redirects_ = 0;
    QTcpSocket* socket_ = nullptr; // a child, deleted later: it may be the one signalling
    HttpResponseParser parser_;
};

} // namespace orlet
