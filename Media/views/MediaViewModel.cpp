/*
 * Presents the now playing service, the lyrics service and the audio state to the media tab as
 * properties. Each property is recomputed on read, and the services' signals are re-emitted under
 * the view's own names. The scrubber's position comes from the playback schedule while playing and
 * from the clock while paused, and a pending drag fraction overrides it until the drag ends. The
 * tab calls appeared and disappeared in pairs, because they acquire and release the schedule's
 * beat. Commands and seeks go straight to the services.
 */
#include "Media/views/MediaViewModel.h"

#include "HUD/AudioState.h"
#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "Media/views/NowPlayingWingModel.h"
#include "Media/views/Scrubber.h"

namespace orlet {

MediaViewModel::MediaViewModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), schedule_(env_.clock) {
    NowPlayingService& nowPlaying = env_.nowPlaying;
    LyricsService& lyrics = env_.lyrics;
    connect(&nowPlaying, &NowPlayingService::infoChanged, this, [this] {
        // A new position or track starts the schedule afresh, so the scrubber shows it at once.
        schedule_.start(isPlaying());
        // A track that is no longer seekable drops an unfinished drag, which it could never
        // complete.
        if (!isSeekable()) {
            dragFraction_.reset();
        }
        emit infoChanged();
    });
    connect(&nowPlaying, &NowPlayingService::statusChanged, this, &MediaViewModel::statusChanged);
    connect(&nowPlaying, &NowPlayingService::artworkChanged, this, [this] {
        // The revision is part of the address artwork() returns, so it changes before the signal
        // fires.
        ++artworkRevision_;
        emit artworkChanged();
    });
    connect(&nowPlaying, &NowPlayingService::tintChanged, this, [this] {
        emit tintChanged();
        // The lyrics colour is the tint while lyrics are on, so it has to follow the tint as well.
        emit lyricsColorChanged();
    });
    connect(&schedule_, &PlaybackSchedule::advanced, this, &MediaViewModel::scrubberChanged);
    connect(&lyrics, &LyricsService::isEnabledChanged, this, [this] {
        emit lyricsEnabledChanged();
        emit lyricsColorChanged();
    });
    connect(&lyrics, &LyricsService::lineIndexChanged, this, &MediaViewModel::lyricLineChanged);
    connect(&lyrics, &LyricsService::currentLineChanged, this, &MediaViewModel::lyricLineChanged);
    connect(&lyrics, &LyricsService::stateChanged, this, &MediaViewModel::lyricStateChanged);
    connect(&env_.audio, &AudioState::volumeChanged, this, &MediaViewModel::volumeChanged);
    connect(&env_.audio, &AudioState::isMutedChanged, this, &MediaViewModel::volumeChanged);
    // Sets the schedule's first entry and playing state from whatever info exists at construction.
    schedule_.start(isPlaying());
}

QString MediaViewModel::volumeSymbol(double volume, bool muted) {
    // The thresholds split the level into thirds: 0.2 gives one wave, 0.5 two and 0.8 three, while
    // 0 or muted gives the slash.
    if (muted || volume <= 0) {
        return QStringLiteral("speaker.slash.fill");
    }
    if (volume < 0.34) {
        return QStringLiteral("speaker.wave.1.fill");
    }
    if (volume < 0.67) {
        return QStringLiteral("speaker.wave.2.fill");
    }
    return QStringLiteral("speaker.wave.3.fill");
}

QString MediaViewModel::subtitle(const std::optional<std::string>& artist,
                                 const std::optional<std::string>& album) {
    QStringList parts;
    for (const auto& part : {artist, album}) {
        // An empty string counts as absent, just like a missing one.
        if (part && !part->empty()) {
            parts.append(QString::fromStdString(*part));
        }
    }
    return parts.join(QStringLiteral(" · "));
}

bool MediaViewModel::hasInfo() const {
    return env_.nowPlaying.info().has_value();
}

QString MediaViewModel::placeholderDetail() const {
    const NowPlayingService::Status& status = env_.nowPlaying.status();
    // Only an unavailable status supplies its own text; every other kind shows the generic prompt.
    if (status.kind == NowPlayingService::Status::Kind::unavailable) {
        return QString::fromStdString(status.text);
    }
    return QStringLiteral("Play something in a music player or a browser");
}

QString MediaViewModel::title() const {
    const auto& info = env_.nowPlaying.info();
    return info ? QString::fromStdString(info->title) : QString();
}

QString MediaViewModel::subtitle() const {
    const auto& info = env_.nowPlaying.info();
    return info ? subtitle(info->artist, info->album) : QString();
}

QUrl MediaViewModel::artwork() const {
    if (!env_.nowPlaying.artwork()) {
        return {};
    }
    // A new address for every picture: the view never shows an old one from its cache.
    return QUrl(QStringLiteral("image://orlet/artwork/%1").arg(artworkRevision_));
}

QUrl MediaViewModel::appIcon() const {
    const auto& info = env_.nowPlaying.info();
    // Without a hasAppIcon function, no icon is ever returned.
    if (!info || !info->appBundleID || !env_.hasAppIcon) {
        return {};
    }
    const QString id = QString::fromStdString(*info->appBundleID);
    if (id.isEmpty() || !env_.hasAppIcon(id)) {
        return {};
    }
    return QUrl(QStringLiteral("image://orlet/app/") + id);
}

QColor MediaViewModel::tint() const {
    return env_.nowPlaying.displayTint();
}

bool MediaViewModel::isPlaying() const {
    const auto& info = env_.nowPlaying.info();
    return info && info->isPlaying;
}

QString MediaViewModel::playPauseSymbol() const {
    return isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

bool MediaViewModel::lyricsEnabled() const {
    return env_.lyrics.isEnabled();
}

QString MediaViewModel::lyricsSymbol() const {
    return lyricsEnabled() ? QStringLiteral("quote.bubble.fill") : QStringLiteral("quote.bubble");
}

QColor MediaViewModel::lyricsColor() const {
    if (lyricsEnabled()) {
        return tint();
    }
    QColor faint(Qt::white);
    // When lyrics are off, the colour is white at 55% opacity whatever the tint.
    faint.setAlphaF(0.55f);
    return faint;
}

QString MediaViewModel::lyricLine() const {
    return env_.lyrics.currentLine();
}

int MediaViewModel::lyricIndex() const {
    return env_.lyrics.lineIndexValue();
}

QString MediaViewModel::lyricStateText() const {
    return NowPlayingWingModel::lyricStateText(env_.lyrics.stateKind());
}

double MediaViewModel::position() const {
    const auto& info = env_.nowPlaying.info();
    // Without info the position is 0; otherwise it is the info's own projection at a date, and 0
    // when that projection has no value.
    if (!info) {
        return 0;
    }
    // Paused, the position stands still: now is as good as any entry.
    return info->position(info->isPlaying ? schedule_.date() : env_.clock.date()).value_or(0);
}

double MediaViewModel::duration() const {
    const auto& info = env_.nowPlaying.info();
    return info && info->duration ? *info->duration : 0;
}

double MediaViewModel::scrubberFraction() const {
    // A drag overrides the computed fraction: a drag at 0.5 shows 0.5 whatever position and
    // duration say.
    return dragFraction_ ? *dragFraction_ : Scrubber::fraction(position(), duration());
}

QString MediaViewModel::elapsedText() const {
    // During a drag the elapsed text shows the dragged time, so 0.25 of 200 s gives 50 s, while
    // remainingText keeps using the real position.
    return Scrubber::time(dragFraction_ ? duration() * *dragFraction_ : position());
}

QString MediaViewModel::remainingText() const {
    return Scrubber::remaining(position(), duration());
}

bool MediaViewModel::hasVolume() const {
    return env_.audio.hasVolume();
}

double MediaViewModel::volume() const {
    // Muted reads as 0 here, but volumeSymbol below still receives the stored level together with
    // the muted flag.
    return env_.audio.isMuted() ? 0 : env_.audio.volumeOrZero();
}

QString MediaViewModel::volumeSymbol() const {
    return volumeSymbol(env_.audio.volumeOrZero(), env_.audio.isMuted());
}

void MediaViewModel::appeared() {
    schedule_.acquire();
    env_.audio.refresh();
}

void MediaViewModel::disappeared() {
    schedule_.release();
}

void MediaViewModel::previous() {
    env_.nowPlaying.send(MediaCommand::previous);
}

void MediaViewModel::togglePlayPause() {
    env_.nowPlaying.send(MediaCommand::toggle);
}

void MediaViewModel::next() {
    env_.nowPlaying.send(MediaCommand::next);
}

void MediaViewModel::toggleLyrics() {
    env_.lyrics.setEnabled(!env_.lyrics.isEnabled());
}

void MediaViewModel::dragScrubber(double fraction) {
    // Without a positive duration the drag is ignored, and the bar keeps showing the real
    // position.
    if (!isSeekable()) {
        return;
    }
    dragFraction_ = Scrubber::clamp(fraction);
    emit scrubberChanged();
}

void MediaViewModel::endScrubberDrag(double fraction) {
    if (!isSeekable()) {
        dragFraction_.reset();
        return;
    }
    dragFraction_.reset();
    // Clearing the drag before seeking lets the bar fall back to the reported position; the seek
    // target is in seconds, so 0.5 of 240 s seeks to 120.
    env_.nowPlaying.seek(Scrubber::clamp(fraction) * duration());
    emit scrubberChanged();
}

void MediaViewModel::setVolume(double fraction) {
    env_.audio.set(Scrubber::clamp(fraction));
}

} // namespace orlet
