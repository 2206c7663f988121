#pragma once

#include "Media/views/PlaybackSchedule.h"
#include "Platform/Clock.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace orlet {

class AudioState;
class LyricsService;
class NowPlayingService;

// The media tab's face of what plays: the track's texts and artwork, the scrubber on its
// playback schedule, the controls, the lyrics switch and the output volume, all in the tint.
class MediaViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    // clang-format off
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged) ///< false: the placeholder
    Q_PROPERTY(QString placeholderDetail READ placeholderDetail NOTIFY statusChanged) ///< why nothing plays
    Q_PROPERTY(QString title READ title NOTIFY infoChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY infoChanged) ///< "Artist · Album", what exists of them
    Q_PROPERTY(QUrl artwork READ artwork NOTIFY artworkChanged) ///< empty without one
    Q_PROPERTY(QUrl appIcon READ appIcon NOTIFY infoChanged) ///< the playing application's icon; empty without one
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged) ///< white without artwork
    Q_PROPERTY(bool playing READ isPlaying NOTIFY infoChanged)
    Q_PROPERTY(QString playPauseSymbol READ playPauseSymbol NOTIFY infoChanged)
    Q_PROPERTY(bool lyricsEnabled READ lyricsEnabled NOTIFY lyricsEnabledChanged)
    Q_PROPERTY(QString lyricsSymbol READ lyricsSymbol NOTIFY lyricsEnabledChanged)
    Q_PROPERTY(QColor lyricsColor READ lyricsColor NOTIFY lyricsColorChanged) ///< the tint when on, faint white when off
    Q_PROPERTY(QString lyricLine READ lyricLine NOTIFY lyricLineChanged) ///< "" for none
    Q_PROPERTY(int lyricIndex READ lyricIndex NOTIFY lyricLineChanged) ///< -1 for none
    Q_PROPERTY(QString lyricStateText READ lyricStateText NOTIFY lyricStateChanged) ///< "" while synced or off
    Q_PROPERTY(double scrubberFraction READ scrubberFraction NOTIFY scrubberChanged) ///< the drag's while dragging
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY scrubberChanged) ///< "1:01"
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY scrubberChanged) ///< "-2:13", "--:--" without a duration
    Q_PROPERTY(bool seekable READ isSeekable NOTIFY infoChanged) ///< false for a live stream
    Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY volumeChanged) ///< false: no volume control
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged) ///< 0 while muted
    Q_PROPERTY(QString volumeSymbol READ volumeSymbol NOTIFY volumeChanged)
    // clang-format on

public:
    struct Environment {
        NowPlayingService& nowPlaying;
        LyricsService& lyrics;
        AudioState& audio;
        Clock& clock;
        // Whether the application with this desktop id has an icon that draws.
        std::function<bool(const QString& desktopId)> hasAppIcon;
    };

    explicit MediaViewModel(Environment environment, QObject* parent = nullptr);

    // The speaker for an output level: crossed out when muted or silent, then one to three waves.
    static QString volumeSymbol(double volume, bool muted);
    // "Artist · Album" of what exists; "" for neither.
    static QString subtitle(const std::optional<std::string>& artist,
                            const std::optional<std::string>& album);

    bool hasInfo() const;
    QString placeholderDetail() const;
    QString title() const;
    QString subtitle() const;
    QUrl artwork() const;
    QUrl appIcon() const;
    QColor tint() const;
    bool isPlaying() const;
    QString playPauseSymbol() const;
    bool lyricsEnabled() const;
    QString lyricsSymbol() const;
    QColor lyricsColor() const;
    QString lyricLine() const;
    int lyricIndex() const;
    QString lyricStateText() const;
    double scrubberFraction() const;
    QString elapsedText() const;
    QString remainingText() const;
    bool isSeekable() const { return duration() > 0; }
    bool hasVolume() const;
    double volume() const;
    QString volumeSymbol() const;

    // The position the scrubber shows, in seconds: projected to the schedule's entry while
    // playing; 0 when unknown.
    double position() const;
    double duration() const;
    const PlaybackSchedule& schedule() const { return schedule_; }

    // The tab is on screen: the scrubber beats while it plays, the volume is read afresh.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

    Q_INVOKABLE void previous();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void toggleLyrics();
    // The scrubber's bar follows a drag and seeks once, where it ends; a live stream ignores it.
    Q_INVOKABLE void dragScrubber(double fraction);
    Q_INVOKABLE void endScrubberDrag(double fraction);
    // Every move of the volume bar sets the output, unmuting it.
    Q_INVOKABLE void setVolume(double fraction);

signals:
    void infoChanged();
    void statusChanged();
    void artworkChanged();
    void tintChanged();
    void lyricsEnabledChanged();
    void lyricsColorChanged();
    void lyricLineChanged();
    void lyricStateChanged();
    void scrubberChanged();
    void volumeChanged();

private:
    Environment env_;
    PlaybackSchedule schedule_;
    int artworkRevision_ = 0;
    std::optional<double> dragFraction_;
};

} // namespace orlet
