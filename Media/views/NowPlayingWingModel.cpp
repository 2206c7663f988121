/*
 * Re-emits the now playing and lyrics services' changes for the notch wings. It also keeps a
 * cached showsLyricLine flag, which is true only while lyrics go on the notch and info exists. The
 * flag is seeded in the constructor and refreshed whenever either input changes, and it emits only
 * when its value flips.
 */
#include "Media/views/NowPlayingWingModel.h"

#include "Media/NowPlayingService.h"

namespace orlet {

NowPlayingWingModel::NowPlayingWingModel(NowPlayingService& nowPlaying, LyricsService& lyrics,
                                         QObject* parent)
    : QObject(parent), nowPlaying_(nowPlaying), lyrics_(lyrics) {
    // A new address for every picture: views that cache by address never show an old one.
    connect(&nowPlaying_, &NowPlayingService::artworkChanged, this, [this] {
        // The revision is part of the address artwork() returns; it starts at 0 and grows with
        // every picture.
        ++artworkRevision_;
        emit artworkChanged();
    });
    connect(&nowPlaying_, &NowPlayingService::tintChanged, this, &NowPlayingWingModel::tintChanged);
    connect(&nowPlaying_, &NowPlayingService::infoChanged, this, [this] {
        emit infoChanged();
        // Info appearing or vanishing can flip showsLyricLine, so the flag is rechecked after
        // every info change.
        refreshShowsLyricLine();
    });
    connect(&lyrics_, &LyricsService::showsOnNotchChanged, this,
            &NowPlayingWingModel::refreshShowsLyricLine);
    connect(&lyrics_, &LyricsService::lineIndexChanged, this,
            &NowPlayingWingModel::lyricLineChanged);
    connect(&lyrics_, &LyricsService::currentLineChanged, this,
            &NowPlayingWingModel::lyricLineChanged);
    connect(&lyrics_, &LyricsService::stateChanged, this, &NowPlayingWingModel::lyricStateChanged);
    // Set directly without emitting, since nothing can be connected yet.
    showsLyricLine_ = lyrics_.showsOnNotch() && hasInfo();
}

QString NowPlayingWingModel::lyricStateText(LyricsService::StateKind state) {
    switch (state) {
    case LyricsService::StateKind::Loading:
        return QStringLiteral("Finding lyrics…");
    case LyricsService::StateKind::NotFound:
        return QStringLiteral("No lyrics for this song");
    case LyricsService::StateKind::Unsynced:
        return QStringLiteral("No synced lyrics for this song");
    case LyricsService::StateKind::Failed:
        return QStringLiteral("Couldn't load lyrics");
    case LyricsService::StateKind::Off:
    // Listing every kind and leaving out a default lets a switch warning flag any new kind that
    // goes unhandled.
    case LyricsService::StateKind::Synced:
        break;
    }
    return {};
}

QUrl NowPlayingWingModel::artwork() const {
    if (!nowPlaying_.artwork()) {
        return {};
    }
    return QUrl(QStringLiteral("image://orlet/artwork/%1").arg(artworkRevision_));
}

QColor NowPlayingWingModel::tint() const {
    return nowPlaying_.displayTint();
}

bool NowPlayingWingModel::hasInfo() const {
    return nowPlaying_.info().has_value();
}

bool NowPlayingWingModel::isPlaying() const {
    return nowPlaying_.info() && nowPlaying_.info()->isPlaying;
}

void NowPlayingWingModel::refreshShowsLyricLine() {
    const bool shows = lyrics_.showsOnNotch() && hasInfo();
    // Compared with the cached value, so refreshes that change nothing stay silent.
    if (shows != showsLyricLine_) {
        showsLyricLine_ = shows;
        emit showsLyricLineChanged();
    }
}

} // namespace orlet
