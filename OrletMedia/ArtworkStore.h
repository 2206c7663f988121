#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orlet {

// The image bytes behind a player's mpris:artUrl, exactly as they are encoded. Local files and
// data: URLs are read at once; http(s) images are fetched in the background, one at a time (a
// newer URL ends the download of an older one), kept by URL, and announced through `onFetched`
// so the state can be reported again.
class ArtworkStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maximumBytes = 16 * 1024 * 1024;
    static constexpr std::size_t cacheSize = 8;
    // All cached images together; the newest is kept whatever its size.
    static constexpr std::size_t cacheBytes = 2 * maximumBytes;
    static constexpr std::chrono::seconds fetchTimeout{5};

    explicit ArtworkStore(Clock& clock, QObject* parent = nullptr);
    ~ArtworkStore() override;

    std::function<void()> onFetched;

    // The bytes now, or none: none yet while a fetch runs, none for good when it failed.
    std::optional<std::string> lookup(const QString& url);
    // The URL being downloaded, if any.
    std::optional<QString> fetching() const;

    // "data:[<type>][;base64],<data>": Base64 or percent-encoded bytes.
    static std::optional<std::string> decodeDataUrl(const QString& url);
    // Regular files only, so a FIFO or a device named by a player cannot stall or flood us.
    static std::optional<std::string> readFile(const QString& path);

private:
    struct Fetch;

    void fetch(const QString& url);
    void fetched(std::optional<std::string> bytes);
    void cancelFetch();
    void remember(const QString& url, std::optional<std::string> bytes);

    Clock& clock_;
    // Newest first; failures are kept too, so a dead URL is not asked for again and again.
    std::deque<std::pair<QString, std::optional<std::string>>> cache_;
    std::unique_ptr<Fetch> fetch_;
};

} // namespace orlet
