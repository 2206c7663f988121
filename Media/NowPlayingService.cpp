/*
 * Merges two sources of what is playing and publishes one chosen info with artwork, tint and
 * playing application to the views and the lyrics. The first source is lines from a helper
 * process: consume splits them, handle decodes them, and apply stores nowPlaying messages as the
 * remote state. The second is callbacks from native players, which update native_. Both paths end
 * in publish, which picks one through NativePlayerState::prefersNative. Each helper launch is
 * numbered so that reports from an earlier process are ignored, and helpers asked to stop are
 * parked in ending_ until their exit arrives. Commands and seeks go to the native player while its
 * info is shown and to the helper otherwise, and the shown info is projected at once.
 */
#include "Media/NowPlayingService.h"

#include "Media/ArtworkTint.h"
#include "Media/HelperMessage.h"
#include "Media/LyricsService.h"
#include "Platform/Log.h"

#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace orlet {
namespace {

// The shortest text that reads back as the same number, always with a fractional part.
std::string decimal(double value) {
    char text[512];
    // Fixed notation with no precision gives the shortest digits that read back exactly, without
    // an exponent; 512 chars covers any finite double, whose largest has 309 integral digits.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, result.ptr);
    // Whole numbers print without a point, e.g. 3.0 gives "3", which becomes "3.0".
    if (out.find('.') == std::string::npos) {
        out += ".0";
    }
    return out;
}

// With AbortOnBase64DecodingErrors, text that is not valid base64 yields no bytes at all rather
// than a partial decode.
std::optional<QByteArray> base64(const std::string& text) {
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QByteArray>(*decoded) : std::nullopt;
}

std::optional<QImage> image(const QByteArray& bytes) {
    // Bytes that do not decode as an image give a null QImage, reported as none.
    QImage decoded = QImage::fromData(bytes);
    return decoded.isNull() ? std::nullopt : std::optional<QImage>(std::move(decoded));
}

std::optional<std::string> appOf(const std::optional<NowPlayingInfo>& info) {
    return info ? info->appBundleID : std::nullopt;
}

} // namespace

NowPlayingService::NowPlayingService(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

NowPlayingService::~NowPlayingService() {
    // The callbacks installed by start capture this; clearing them keeps the natives object,
    // destroyed later with env_, from calling into a service being torn down.
    env_.natives->onChange = nullptr;
    env_.natives->onQuit = nullptr;
}

void NowPlayingService::attachLyrics(LyricsService& lyrics) {
    // Either may be destroyed first when the application object takes its children down.
    env_.lyricsUpdate =
        [target = QPointer<LyricsService>(&lyrics)](const std::optional<NowPlayingInfo>& info) {
            // The QPointer becomes null once the lyrics service is destroyed, so later publishes
            // skip it.
            if (target) {
                target->update(info);
            }
        };
    // The reader returns the shown info; it is cleared again through the destroyed connection
    // below. The &lyrics context drops that connection if lyrics goes first.
    lyrics.setCurrentInfoSource([this] { return info_; });
    connect(this, &NowPlayingService::infoChanged, &lyrics, &LyricsService::currentInfoChanged);
    connect(this, &QObject::destroyed, &lyrics,
            [&lyrics] { lyrics.setCurrentInfoSource(nullptr); });
}

// Lifecycle --------------------------------------------------------------------------------------

void NowPlayingService::start() {
    // Callbacks are set before the natives start, so their first reports reach this service.
    env_.natives->onChange = [this](const NativePlayerState& state) { nativeChanged(state); };
    env_.natives->onQuit = [this](const std::string& bundleID) { nativeQuit(bundleID); };
    env_.natives->start();
    startHelper();
}

void NowPlayingService::startHelper() {
    // Only one helper at a time; a call while one runs does nothing.
    if (process_) {
        return;
    }
    restart_.cancel();
    if (!env_.launcher->isBundled()) {
        setStatus(Status::unavailable(notBundledText));
        return;
    }
    // The callbacks capture this launch's number; a report carrying an older number belongs to a
    // replaced or ending helper.
    const std::uint64_t launch = ++launch_;
    HelperLauncher::Events events{
        [this, launch](const QByteArray& bytes) {
            // Output is taken only from the current launch while its process is held, so a stopped
            // helper's last bytes are dropped.
            if (launch == launch_ && process_) {
                consume(bytes);
            }
        },
        [this, launch](std::optional<int> exitStatus) { helperExited(launch, exitStatus); },
        [this, launch](const QString& error) { helperFailed(launch, error); },
    };
    // A line cut off by the previous helper's end would spoil the new helper's first one.
    buffer_.clear();
    process_ = env_.launcher->launch(std::move(events));
    inputOpen_ = true;
    // A fresh launch clears isStopping_, so a later exit of this helper counts as a crash again.
    isStopping_ = false;
}

void NowPlayingService::stop() {
    env_.natives->stop();
    isStopping_ = true;
    // A restart that is still waiting would bring the helper back after the stop.
    restart_.cancel();
    inputOpen_ = false;
    if (process_) {
        process_->closeInput();
        process_->terminate();
        // The handle is parked under its launch number until its exit report arrives. Meanwhile
        // process_ is empty, so write sends nothing and startHelper may launch anew.
        ending_[launch_] = std::move(process_);
    }
}

// The end of a helper that was already told to go only completes a stop.
bool NowPlayingService::finishEnding(std::uint64_t launch) {
    const auto ending = ending_.find(launch);
    if (ending == ending_.end()) {
        return false;
    }
    // The handle moves into exited_ instead of being destroyed, because the exit report is still
    // running inside it.
    exited_ = std::move(ending->second);
    ending_.erase(ending);
    // Stopped is reported only if no start has happened since; otherwise the new helper's status
    // stands.
    if (isStopping_) {
        setStatus(Status::stopped());
    }
    return true;
}

void NowPlayingService::helperExited(std::uint64_t launch, std::optional<int> exitStatus) {
    // Reports from a parked helper, an older launch, or a process already dropped end here.
    if (finishEnding(launch) || launch != launch_ || !process_) {
        return;
    }
    exited_ = std::move(process_);
    inputOpen_ = false;
    buffer_.clear();
    if (isStopping_) {
        setStatus(Status::stopped());
        return;
    }
    // Exit status 2 sets the no-bus text and is not retried.
    if (exitStatus == 2) {
        setStatus(Status::unavailable(noBusText));
        return;
    }
    const Clock::TimePoint now = env_.clock.now();
    // Restarts older than crashWindow are forgotten and this one is added. With crashLimit 5,
    // crashes at 0, 10, 20, 30, 40 and 50 s leave six times, and the helper is marked as crashing.
    std::erase_if(restartTimes_, [&](Clock::TimePoint time) { return now - time >= crashWindow; });
    restartTimes_.insert(restartTimes_.begin(), now);
    if (restartTimes_.size() > crashLimit) {
        setStatus(Status::unavailable(crashingText));
        return;
    }
    // The DelayedJob is kept so that stop and startHelper can cancel it.
    restart_ = env_.clock.schedule(restartDelay, [this] { startHelper(); });
}

void NowPlayingService::helperFailed(std::uint64_t launch, const QString& error) {
    if (finishEnding(launch) || launch != launch_ || !process_) {
        return;
    }
    exited_ = std::move(process_);
    inputOpen_ = false;
    // A launch failure is not retried; the error is appended to the prefix the user sees.
    setStatus(Status::unavailable(launchFailedText + error.toStdString()));
}

void NowPlayingService::write(const std::string& line) {
    if (process_ && inputOpen_) {
        // Nothing is written after stop or an exit has closed the input.
        process_->write(QByteArray::fromStdString(line + "\n"));
    }
}

// Reading the helper -----------------------------------------------------------------------------

void NowPlayingService::consume(const QByteArray& bytes) {
    buffer_.append(bytes);
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    // Splits on each line feed, skipping empty lines; the bytes after the last feed stay for the
    // next piece. E.g. "a\n\nb" yields "a" and leaves "b".
    for (qsizetype end; (end = buffer_.indexOf('\n', start)) >= 0; start = end + 1) {
        if (end > start) {
            lines.push_back(buffer_.mid(start, end - start));
        }
    }
    buffer_.remove(0, start);
    // Only the unterminated tail is checked against lineLimit, so many complete lines in one piece
    // are fine.
    if (buffer_.size() > lineLimit) {
        qCWarning(logApp()) << "Media helper line too long; dropped";
        buffer_.clear();
    }
    // Lines are handled only after the buffer is trimmed; lines that do not decode are ignored.
    for (const QByteArray& line : lines) {
        if (const auto message =
                HelperMessage::decode(std::string_view(line.constData(), line.size()))) {
            handle(*message);
        }
    }
}

void NowPlayingService::handle(const HelperMessage& message) {
    // Message types other than these three are ignored.
    if (message.type == "ready") {
        setStatus(Status::running());
    } else if (message.type == "error") {
        // An empty text would leave the media tab blank.
        setStatus(Status::unavailable(message.message && !message.message->empty()
                                          ? *message.message
                                          : std::string(helperErrorText)));
    } else if (message.type == "nowPlaying") {
        apply(message);
    }
}

void NowPlayingService::apply(const HelperMessage& message) {
    std::optional<NowPlayingInfo> next = message.info();
    const std::optional<NowPlayingInfo> old = remoteInfo_;
    // Only a present info can be a new track; losing the info is not one.
    const bool trackChanged = next && !next->isSameTrack(old);

    const std::optional<QByteArray> bytes =
        message.artwork ? base64(*message.artwork) : std::nullopt;
    // New artwork replaces the picture at once. The tint is computed in the background and applied
    // only if the remote info still carries that artworkID when it finishes.
    if (bytes) {
        remoteArtwork_ = image(*bytes);
        computeTint(*bytes, [this, artworkID = message.artworkID](std::optional<QColor> tint) {
            const std::optional<std::string> current =
                remoteInfo_ ? remoteInfo_->artworkID : std::nullopt;
            if (current == artworkID) {
                remoteTint_ = tint;
                publish(true);
            }
        });
    } else if (!next || (trackChanged && !next->artworkID)) {
        // With no artwork in the message, the old picture stays for the same track or for a new
        // track that has an artworkID. It is cleared when the info goes or when a new track has no
        // artworkID.
        remoteArtwork_.reset();
        remoteTint_.reset();
    }

    // The change time moves only when the info appears or vanishes, or on a new track, another
    // app, or play/pause. It is passed to prefersNative in publish.
    const bool changed =
        trackChanged || next.has_value() != old.has_value() ||
        (next && old &&
         (next->appBundleID != old->appBundleID || next->isPlaying != old->isPlaying));
    if (changed) {
        remoteChangedAt_ = env_.clock.date();
    }
    remoteInfo_ = std::move(next);
    publish(true);
}

void NowPlayingService::computeTint(QByteArray bytes,
                                    std::function<void(std::optional<QColor>)> done) {
    QPointer<NowPlayingService> self(this);
    env_.background->run([bytes = std::move(bytes), self, done = std::move(done)]() {
        const std::optional<QColor> tint = ArtworkTint::vividAverage(QImage::fromData(bytes));
        return BackgroundTasks::Finish([self, tint, done] {
            if (self) {
                done(tint);
            }
        });
    });
}

// Choosing what to show --------------------------------------------------------------------------

void NowPlayingService::publish(bool fetch) {
    std::optional<NowPlayingInfo> candidate;
    // Native state is shown when prefersNative picks it; otherwise the helper's info, artwork and
    // tint are shown.
    if (NativePlayerState::prefersNative(native_, remoteInfo_, remoteChangedAt_)) {
        const NativePlayerState& native = *native_;
        // True when the shown info already came from this native player with this title.
        const bool sameNativeTrack =
            nativeSource_ == native.bundleID && info_ && info_->title == native.title;
        candidate = native.info();
        setNativeSource(native.bundleID);
        // Native artwork is used only if it was fetched for this title; otherwise there is no
        // picture and no tint.
        if (nativeArtwork_ && nativeArtwork_->title == native.title) {
            setArtwork(nativeArtwork_->image);
            setTint(nativeArtwork_->tint);
        } else {
            setArtwork(std::nullopt);
            setTint(std::nullopt);
        }
        // Details are fetched only for the Music player, when fetching is allowed and the track is
        // new or has no position. nativeDetails publishes with fetch false, so this cannot loop.
        if (fetch && (!sameNativeTrack || !native.position) &&
            native.bundleID == NativePlayers::musicBundleID) {
            fetchNativeDetailsIfNeeded();
        }
    } else {
        candidate = remoteInfo_;
        setNativeSource(std::nullopt);
        setArtwork(remoteArtwork_);
        setTint(remoteTint_);
    }
    // The icon and name are looked up only when the playing app changes.
    if (appOf(candidate) != appOf(info_)) {
        updateApp(appOf(candidate));
    }
    // The lyrics are told on every publish, before the equality check, even when nothing changed.
    if (env_.lyricsUpdate) {
        env_.lyricsUpdate(candidate);
    }
    if (candidate == info_) {
        return;
    }
    // Computed before setInfo replaces info_.
    const bool trackChanged = candidate && !candidate->isSameTrack(info_);
    setInfo(candidate);
    if (onChange) {
        onChange(candidate, trackChanged);
    }
}

void NowPlayingService::updateApp(const std::optional<std::string>& bundleID) {
    std::optional<DesktopEntry> entry;
    if (bundleID && env_.findApp) {
        entry = env_.findApp(*bundleID);
    }
    std::optional<QString> icon;
    std::optional<QString> name;
    if (entry) {
        if (!entry->icon.empty()) {
            icon = QString::fromStdString(entry->icon);
        }
        // An entry with an empty name shows its id instead; an entry with no icon leaves the icon
        // unknown.
        name = QString::fromStdString(entry->name.empty() ? entry->id : entry->name);
    }
    if (icon != appIcon_) {
        appIcon_ = std::move(icon);
        emit appIconChanged();
    }
    if (name != appName_) {
        appName_ = std::move(name);
        emit appNameChanged();
    }
}

// Native players ---------------------------------------------------------------------------------

void NowPlayingService::nativeChanged(NativePlayerState state) {
    // A report without a position, for the same player and title, keeps the old state's position
    // projected to the new state's positionDate.
    if (!state.position && native_ && native_->bundleID == state.bundleID &&
        native_->title == state.title) {
        state.position = native_->info().position(state.positionDate);
    }
    if (state.state == NativePlayerState::PlayerState::stopped) {
        native_.reset();
    } else {
        native_ = std::move(state);
    }
    // Each native change also asks the helper for a fresh report.
    write("refresh");
    publish(true);
}

void NowPlayingService::nativeQuit(const std::string& bundleID) {
    // Only the followed player's quit clears it.
    if (native_ && native_->bundleID == bundleID) {
        native_.reset();
        publish(true);
    }
}

void NowPlayingService::fetchNativeDetailsIfNeeded() {
    QPointer<NowPlayingService> self(this);
    // The title is captured so that nativeDetails drops a reply for a track that has since
    // changed. Callers hold native_ set.
    env_.natives->fetchMusicDetails(
        [self, title = native_->title](std::optional<double> position,
                                       std::optional<QByteArray> artwork) {
            if (self) {
                self->nativeDetails(title, position, std::move(artwork));
            }
        });
}

void NowPlayingService::nativeDetails(const std::string& title, std::optional<double> position,
                                      std::optional<QByteArray> artwork) {
    if (!native_ || native_->title != title) {
        return;
    }
    if (position) {
        native_->position = position;
        native_->positionDate = env_.clock.date();
    }
    if (artwork) {
        if (std::optional<QImage> decoded = image(*artwork)) {
            // The artwork is stored without tint so the publish below shows the picture at once;
            // the tint follows if the title still matches.
            nativeArtwork_ = NativeArtwork{title, std::move(*decoded), std::nullopt};
            computeTint(*artwork, [this, title](std::optional<QColor> tint) {
                if (nativeArtwork_ && nativeArtwork_->title == title) {
                    nativeArtwork_->tint = tint;
                    // Without fetching: a new query would only bring the same artwork again.
                    publish(false);
                }
            });
        }
    }
    publish(false);
}

// Commands ---------------------------------------------------------------------------------------

void NowPlayingService::send(MediaCommand command) {
    // While native info is shown, the command goes to that player; otherwise its word goes to the
    // helper.
    if (nativeSource_) {
        env_.natives->send(command, *nativeSource_);
    } else {
        write(std::string(word(command)));
    }
    // next and previous change the track, so nothing is projected; the next report brings the new
    // track.
    if (!info_ || command == MediaCommand::next || command == MediaCommand::previous) {
        return;
    }
    // The shown info is projected: elapsed is frozen at the current position and timestamp set to
    // now. isPlaying is set by the command, and toggle flips it.
    NowPlayingInfo projected = *info_;
    const Clock::Date now = env_.clock.date();
    if (const std::optional<double> position = projected.position(now)) {
        projected.elapsed = position;
    }
    projected.timestamp = now;
    projected.isPlaying = command == MediaCommand::play    ? true
                          : command == MediaCommand::pause ? false
                                                           : !projected.isPlaying;
    setInfo(std::move(projected));
}

void NowPlayingService::sendCommand(const QString& text) {
    for (const MediaCommand command :
         {MediaCommand::play, MediaCommand::pause, MediaCommand::toggle, MediaCommand::next,
          MediaCommand::previous}) {
        // Unknown words do nothing.
        if (text.toStdString() == word(command)) {
            send(command);
            return;
        }
    }
}

void NowPlayingService::seek(double seconds) {
    // NaN and infinite values are ignored.
    if (!std::isfinite(seconds)) {
        return;
    }
    // Before the start is the start; kept as asked, the projected position would lag behind.
    const double position = std::max(seconds, 0.0);
    if (nativeSource_) {
        env_.natives->seek(position, *nativeSource_);
    } else {
        // E.g. seek(-3) sends "seek 0.0", and seek(12.5) sends "seek 12.5".
        write("seek " + decimal(position));
    }
    if (info_) {
        NowPlayingInfo moved = *info_;
        moved.elapsed = position;
        moved.timestamp = env_.clock.date();
        setInfo(std::move(moved));
    }
}

// Observable state -------------------------------------------------------------------------------

NowPlayingService::StatusKind NowPlayingService::statusKind() const {
    switch (status_.kind) {
    case Status::Kind::unavailable:
        return StatusKind::Unavailable;
    case Status::Kind::stopped:
        return StatusKind::Stopped;
    case Status::Kind::running:
        return StatusKind::Running;
    }
    // Reached only for a value outside the three kinds.
    return StatusKind::Stopped;
}

double NowPlayingService::currentPosition() const {
    // 0 when nothing is shown or its position is unknown.
    return info_ ? info_->position(env_.clock.date()).value_or(0) : 0;
}

void NowPlayingService::setStatus(Status status) {
    // Setters emit only on a real change.
    if (status == status_) {
        return;
    }
    status_ = std::move(status);
    emit statusChanged();
}

void NowPlayingService::setInfo(std::optional<NowPlayingInfo> info) {
    if (info == info_) {
        return;
    }
    info_ = std::move(info);
    emit infoChanged();
}

void NowPlayingService::setArtwork(std::optional<QImage> artwork) {
    // Copies of one decoded image share its key: no pixel comparison on every update.
    const auto key = [](const std::optional<QImage>& image) {
        return image ? std::optional<qint64>(image->cacheKey()) : std::nullopt;
    };
    // The same cache key means the same image data, so nothing changes.
    if (key(artwork) == key(artwork_)) {
        return;
    }
    // The same picture decoded again is no change for the views.
    const bool samePicture = artwork && artwork_ && *artwork == *artwork_;
    // Stored even when the pixels are equal, so the next call compares keys again rather than
    // pixels.
    artwork_ = std::move(artwork);
    if (!samePicture) {
        emit artworkChanged();
    }
}

void NowPlayingService::setTint(std::optional<QColor> tint) {
    if (tint == tint_) {
        return;
    }
    tint_ = tint;
    emit tintChanged();
}

void NowPlayingService::setNativeSource(std::optional<std::string> source) {
    if (source == nativeSource_) {
        return;
    }
    nativeSource_ = std::move(source);
    emit nativeSourceChanged();
}

} // namespace orlet
