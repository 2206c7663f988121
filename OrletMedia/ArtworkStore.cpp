/*
 * Turns an artwork URL into image bytes. data: URLs are decoded and file: URLs are read on the
 * spot. http(s) URLs are answered from a small most-recently-used cache, and a miss starts the
 * single download held in fetch_. The download's result, or its timeout, reaches fetched(), which
 * drops the download, caches the outcome (bytes or failure) and calls onFetched so the URL can be
 * looked up again.
 */
#include "OrletMedia/ArtworkStore.h"

#include "OrletMedia/ArtworkDownload.h"

#include <QFile>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet {

struct ArtworkStore::Fetch {
    QString url;
    ArtworkDownload* download = nullptr; // a child of the store, deleted later
    DelayedJob timeout;
};

ArtworkStore::ArtworkStore(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

ArtworkStore::~ArtworkStore() {
    cancelFetch();
}

std::optional<std::string> ArtworkStore::lookup(const QString& url) {
    if (url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return decodeDataUrl(url);
    }
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        return readFile(parsed.toLocalFile());
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    // A hit moves its entry to the front, so the back holds the least recently used entry, which
    // remember() drops first; a cached failure comes back as none without a new fetch.
    for (auto entry = cache_.begin(); entry != cache_.end(); ++entry) {
        if (entry->first == url) {
            std::optional<std::string> bytes = entry->second;
            if (entry != cache_.begin()) {
                auto moved = std::move(*entry);
                cache_.erase(entry);
                cache_.push_front(std::move(moved));
            }
            return bytes;
        }
    }
    // Repeated lookups of the URL already downloading do not restart it.
    if (!fetch_ || fetch_->url != url) {
        fetch(url);
    }
    return std::nullopt;
}

std::optional<QString> ArtworkStore::fetching() const {
    return fetch_ ? std::optional(fetch_->url) : std::nullopt;
}

std::optional<std::string> ArtworkStore::decodeDataUrl(const QString& url) {
    // The first comma ends the header, so "data:text/plain,a%20b" has header "data:text/plain" and
    // data "a b" after percent-decoding.
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return std::nullopt;
    }
    const QString header = url.left(comma);
    const QByteArray data = QByteArray::fromPercentEncoding(url.mid(comma + 1).toUtf8());
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // One invalid Base64 character makes the whole URL yield nothing rather than partial
        // bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            data.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return decoded.decoded.toStdString();
    }
    return data.toStdString();
}

std::optional<std::string> ArtworkStore::readFile(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    struct stat status {};
    // Empty, non-regular and oversized files skip the read and leave bytes empty, which the check
    // below turns into none.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) <= maximumBytes) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A read interrupted by a signal is retried; an error or end of file stops the loop
            // with what was read so far.
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            done += static_cast<std::size_t>(count);
        }
        // A file that shrank while being read is taken as far as it went.
        bytes.resize(done);
    }
    ::close(fd);
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

void ArtworkStore::fetch(const QString& url) {
    // Only the artwork asked for last matters; an older download would only hold memory.
    cancelFetch();
    fetch_ = std::make_unique<Fetch>();
    fetch_->url = url;
    // Both the download and the timer report through fetched(), and whichever comes first ends the
    // fetch.
    fetch_->download = new ArtworkDownload(
        QUrl(url), maximumBytes,
        [this](std::optional<std::string> bytes) { fetched(std::move(bytes)); }, this);
    fetch_->timeout = clock_.schedule(fetchTimeout, [this] { fetched(std::nullopt); });
}

void ArtworkStore::fetched(std::optional<std::string> bytes) {
    // Copied because cancelFetch() destroys fetch_, which owns the string.
    const QString url = fetch_->url;
    cancelFetch();
    remember(url, std::move(bytes));
    if (onFetched) {
        onFetched();
    }
}

void ArtworkStore::cancelFetch() {
    if (!fetch_) {
        return;
    }
    // Taken out first: the download may be the one calling.
    const std::unique_ptr<Fetch> fetch = std::move(fetch_);
    // deleteLater() keeps the object alive until the callback that may be running inside it has
    // returned.
    fetch->download->cancel();
    fetch->download->deleteLater();
}

void ArtworkStore::remember(const QString& url, std::optional<std::string> bytes) {
    // Entries are dropped from the back until at most cacheSize remain and, while more than one is
    // left, their bytes fit in cacheBytes; seven cached 5 MiB images plus one more make 40 MiB, so
    // the two oldest go, leaving 30 MiB.
    cache_.emplace_front(url, std::move(bytes));
    const auto total = [this] {
        std::size_t sum = 0;
        for (const auto& entry : cache_) {
            sum += entry.second ? entry.second->size() : 0;
        }
        return sum;
    };
    while (cache_.size() > cacheSize || (cache_.size() > 1 && total() > cacheBytes)) {
        cache_.pop_back();
    }
}

} // namespace orlet
