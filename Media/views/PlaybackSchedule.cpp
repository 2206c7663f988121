/*
 * Keeps the scrubber's entry date, moving it to the ticker's date on each tick and to the clock's
 * date on each start. It holds a ticker watch only while the music plays and a view watches.
 */
#include "Media/views/PlaybackSchedule.h"

namespace orlet {

PlaybackSchedule::PlaybackSchedule(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), ticker_(clock), date_(clock.date()) {
    connect(&ticker_, &Ticker::ticked, this, [this] {
        date_ = ticker_.date();
        emit advanced();
    });
}

void PlaybackSchedule::start(bool playing) {
    playing_ = playing;
    date_ = clock_.date();
    // The entries count from this start, not from the wall clock's seconds.
    ticker_.setAnchor(clock_.now());
    update();
    emit advanced();
}

void PlaybackSchedule::acquire() {
    ++watchers_;
    update();
}

void PlaybackSchedule::release() {
    // Extra releases stop at zero instead of going negative.
    if (watchers_ > 0) {
        --watchers_;
    }
    update();
}

void PlaybackSchedule::update() {
    const bool beats = playing_ && watchers_ > 0;
    // An existing watch is kept, not replaced, when the schedule already beats.
    if (beats && !watch_.isWatching()) {
        watch_ = ticker_.watch();
    } else if (!beats) {
        watch_.release();
    }
}

} // namespace orlet
