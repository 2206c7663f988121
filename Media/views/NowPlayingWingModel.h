#pragma once

#include "Media/LyricsService.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class NowPlayingService;

// What the closed notch's now-playing wings show: the artwork and its tint, whether the music
// plays, and the lyric line under the wings.
class NowPlayingWingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application from the now playing service")
    // clang-format off
    Q_PROPERTY(QUrl artwork READ artwork NOTIFY artworkChanged) ///< "image://orlet/artwork/<n>", a new n for every picture; empty without one
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged) ///< the artwork's tint; white without one
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged) ///< something is shown as playing or paused
    Q_PROPERTY(bool playing READ isPlaying NOTIFY infoChanged) ///< false while paused or without info
    Q_PROPERTY(bool showsLyricLine READ showsLyricLine NOTIFY showsLyricLineChanged) ///< lyrics go on the notch and there is info
    Q_PROPERTY(QString lyricLine READ lyricLine NOTIFY lyricLineChanged) ///< the current synced line; "" for none
    Q_PROPERTY(int lyricIndex READ lyricIndex NOTIFY lyricLineChanged) ///< its index, -1 for none: the line's identity
    Q_PROPERTY(QString lyricStateText READ lyricStateText NOTIFY lyricStateChanged) ///< why there is no line ("Finding lyrics…"); "" while off or synced
    // clang-format on

public:
    NowPlayingWingModel(NowPlayingService& nowPlaying, LyricsService& lyrics,
                        QObject* parent = nullptr);

    // What the lyric line says in place of a line, by the lyrics' state; "" where it shows
    // nothing or the line itself.
    static QString lyricStateText(LyricsService::StateKind state);

    QUrl artwork() const;
    QColor tint() const;
    bool hasInfo() const;
    bool isPlaying() const;
    bool showsLyricLine() const { return showsLyricLine_; }
    QString lyricLine() const { return lyrics_.currentLine(); }
    int lyricIndex() const { return lyrics_.lineIndexValue(); }
    QString lyricStateText() const { return lyricStateText(lyrics_.stateKind()); }

signals:
    void artworkChanged();
    void tintChanged();
    void infoChanged();
    void showsLyricLineChanged();
    void lyricLineChanged();
    void lyricStateChanged();

private:
    void refreshShowsLyricLine();

    NowPlayingService& nowPlaying_;
    LyricsService& lyrics_;
    int artworkRevision_ = 0;
    bool showsLyricLine_ = false;
};

} // namespace orlet
