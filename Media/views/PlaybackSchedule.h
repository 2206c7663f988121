#pragma once

#include "Platform/Clock.h"
#include "Platform/Ticker.h"

#include <QObject>

namespace orlet {

// When the scrubber redraws: from its start, once a second while the music plays; paused, it has
// only its start and nothing wakes up. It beats only while a view watches it.
class PlaybackSchedule : public QObject {
    Q_OBJECT

public:
    explicit PlaybackSchedule(Clock& clock, QObject* parent = nullptr);

    // A new start now; while playing the next entries follow it a second apart.
    void start(bool playing);
    // Counted: the schedule beats while at least one view watches it.
    void acquire();
    void release();

    bool isPlaying() const { return playing_; }
    // Beating: playing and watched.
    bool isRunning() const { return watch_.isWatching(); }
    // The date of the current entry.
    Clock::Date date() const { return date_; }

signals:
    // A new entry.
    void advanced();

private:
    void update();

    Clock& clock_;
    Ticker ticker_;
    Ticker::Watch watch_;
    int watchers_ = 0;
    bool playing_ = false;
    Clock::Date date_;
};

} // namespace orlet
