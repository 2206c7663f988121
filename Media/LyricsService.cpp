/*
 * Keeps the lyrics for the track now playing and picks the line to show at its position. update()
 * takes each now-playing change, and the track's cache key selects either a cached result or a new
 * fetch. A fetch answers in finished(), which drops the answer unless its key is still current.
 * resync() then finds the line for the position plus lead and arms a timer for the next line's
 * time, scaled by the playback rate. Setters signal only on real changes, and showsOnNotch is
 * recomputed after each step that could change it.
 */
#include "Media/LyricsService.h"

#include "Media/LRC.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cmath>

namespace orlet {
namespace {

// Read once at construction, with false when absent, and written on every setEnabled.
const QString enabledKey = QStringLiteral("lyrics.enabled");

// A crawling rate would ask for a delay no timer can hold; the line is then re-checked daily.
constexpr double longestDelay = 24 * 60 * 60;
constexpr double slack = 1e-6;

} // namespace

LyricsService::LyricsService(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      isEnabled_(env_.defaults.boolValue(enabledKey).value_or(false)) {}

LyricsService::~LyricsService() = default;

void LyricsService::update(const std::optional<NowPlayingInfo>& info) {
    // This is kept even while disabled, because resync reads the position from it.
    playing_ = info;
    if (isEnabled_) {
        if (info) {
            const LyricsQuery query(*info);
            const std::string key = query.cacheKey();
            // An info with the same cache key as before starts no fetch and only resyncs below.
            if (key != currentKey_) {
                currentKey_ = key;
                // The previous fetch's handle is let go before any lookup or new fetch.
                task_.reset();
                if (const auto cached = cache_.find(key); cached != cache_.end()) {
                    if (cached->second != state_) {
                        setState(cached->second);
                    }
                } else {
                    // Loading shows for as long as the fetch runs.
                    if (state_ != State::loading()) {
                        setState(State::loading());
                    }
                    start(query, key);
                }
            }
        } else {
            // With no track, the key is forgotten so that the same track coming back is looked up
            // again.
            currentKey_.reset();
            task_.reset();
            if (state_ != State::loading()) {
                setState(State::loading());
            }
        }
    }
    resync();
    refreshShowsOnNotch();
}

void LyricsService::setEnabled(bool enabled) {
    if (enabled == isEnabled_) {
        return;
    }
    isEnabled_ = enabled;
    env_.defaults.set(enabledKey, enabled);
    emit isEnabledChanged();
    // Clearing the key makes update() below treat the current track as new.
    currentKey_.reset();
    if (enabled) {
        // Without an info source, update sees no track and shows loading.
        update(env_.currentInfo ? env_.currentInfo() : std::nullopt);
    } else {
        task_.reset();
        if (state_ != State::off()) {
            setState(State::off());
        }
    }
    // When disabling, resync finds no position and clears the line index.
    resync();
    refreshShowsOnNotch();
}

bool LyricsService::showsOnNotch() const {
    if (!isEnabled_ || !state_.isSynced() || !env_.currentInfo) {
        return false;
    }
    // This reads from the source each time rather than from playing_, which changes only in
    // update(); currentInfoChanged exists so the owner can prompt a recheck.
    const std::optional<NowPlayingInfo> info = env_.currentInfo();
    return info && info->isPlaying;
}

void LyricsService::setCurrentInfoSource(InfoSource source) {
    env_.currentInfo = std::move(source);
    refreshShowsOnNotch();
}

void LyricsService::currentInfoChanged() {
    refreshShowsOnNotch();
}

void LyricsService::setState(State state) {
    if (state == state_) {
        return;
    }
    // stateChanged fires only when the case changes. One synced result replacing another emits
    // nothing here, and only the current line may change.
    const bool sameCase = state.kind() == state_.kind();
    state_ = std::move(state);
    if (!sameCase) {
        emit stateChanged();
    }
    refreshCurrentLine();
    refreshShowsOnNotch();
}

void LyricsService::setLineIndex(std::optional<std::size_t> index) {
    if (index != lineIndex_) {
        lineIndex_ = index;
        emit lineIndexChanged();
    }
    refreshCurrentLine();
}

LyricsService::StateKind LyricsService::stateKind() const {
    switch (state_.kind()) {
    case State::Case::synced:
        return StateKind::Synced;
    case State::Case::off:
        return StateKind::Off;
    case State::Case::loading:
        return StateKind::Loading;
    case State::Case::notFound:
        return StateKind::NotFound;
    case State::Case::unsynced:
        return StateKind::Unsynced;
    case State::Case::failed:
        return StateKind::Failed;
    }
    return StateKind::Off;
}

QString LyricsService::currentLine() const {
    const std::vector<LyricLine>& lines = state_.lines();
    // An index beyond the lines gives an empty line, for example after the state changes to fewer
    // lines before a resync.
    if (!lineIndex_ || *lineIndex_ >= lines.size()) {
        return {};
    }
    return QString::fromStdString(lines[*lineIndex_].text);
}

void LyricsService::refreshCurrentLine() {
    const QString line = currentLine();
    if (line != currentLine_) {
        currentLine_ = line;
        emit currentLineChanged();
    }
}

void LyricsService::start(const LyricsQuery& query, const std::string& key) {
    task_ = env_.fetcher.fetch(
        query, [this, key](LyricsFetcher::Outcome outcome) { finished(key, std::move(outcome)); });
}

void LyricsService::finished(const std::string& key, LyricsFetcher::Outcome outcome) {
    // A fetcher that answers after all must not touch the track shown now.
    if (key != currentKey_) {
        return;
    }
    // A failure is never cached, so the same track fetches again once its key comes back.
    if (const LyricsFailure* failure = std::get_if<LyricsFailure>(&outcome)) {
        qCWarning(logApp(), "Lyrics: %s", qUtf8Printable(failure->description));
        if (state_ != State::failed()) {
            setState(State::failed());
            resync();
        }
        return;
    }
    const State& state = std::get<State>(outcome);
    // The result is stored even when it equals the state already shown.
    store(key, state);
    if (state != state_) {
        setState(state);
        resync();
    }
}

void LyricsService::store(const std::string& key, const State& state) {
    cache_.insert_or_assign(key, state);
    // Overflow empties the whole cache, including the key just stored.
    if (cache_.size() > cacheLimit) {
        cache_.clear();
    }
}

void LyricsService::resync() {
    lineTimer_.cancel();
    lineDue_.reset();
    // A position exists only while enabled, with synced lyrics and a track.
    const std::optional<double> position = isEnabled_ && state_.isSynced() && playing_
                                               ? playing_->position(env_.clock.date())
                                               : std::nullopt;
    if (!position) {
        setLineIndex(std::nullopt);
        return;
    }
    const std::vector<LyricLine>& lines = state_.lines();
    const double t = *position + lead;
    // Positions are sums of doubles: a microsecond of slack lets a timer that fires on time
    // see its line even when the sum lands a hair short of the line's time.
    const std::optional<std::size_t> index = LRC::index(t + slack, lines);
    setLineIndex(index);
    if (!playing_->isPlaying) {
        return;
    }
    const std::size_t next = index ? *index + 1 : 0;
    if (next >= lines.size()) {
        return;
    }
    const double rate = playing_->rate > 0 ? playing_->rate : 1;
    // For example, with the next line at 12.0, t at 10.5 and rate 2, the delay is 0.75 s.
    double delay = (lines[next].time - t) / rate;
    // A NaN delay becomes minimumDelay, and a late line is held to at least minimumDelay.
    delay = std::isnan(delay) ? minimumDelay : std::clamp(delay, minimumDelay, longestDelay);
    const Clock::Duration wait =
        std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(delay));
    // The due time and the line are kept only so that lineFired can log how late it fired.
    lineDue_ = env_.clock.now() + wait;
    dueLine_ = next;
    lineTimer_ = env_.clock.schedule(wait, [this] { lineFired(); });
}

void LyricsService::lineFired() {
    if (lineDue_) {
        const auto late =
            std::chrono::duration_cast<std::chrono::milliseconds>(env_.clock.now() - *lineDue_);
        qCDebug(logApp(), "Lyrics line %ld fired %ld ms late", static_cast<long>(dueLine_),
                static_cast<long>(late.count()));
    }
    // Each firing resyncs, and that resync arms the timer for the line after.
    resync();
}

void LyricsService::refreshShowsOnNotch() {
    const bool shows = showsOnNotch();
    if (shows != showsOnNotch_) {
        showsOnNotch_ = shows;
        emit showsOnNotchChanged();
    }
}

} // namespace orlet
