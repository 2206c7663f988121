#pragma once

#include "OrletMedia/NowPlayingEncoder.h"
#include "OrletMedia/NowPlayingSource.h"
#include "OrletMedia/ProcessMonitor.h"
#include "Platform/Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orlet {

// The helper's work on its event loop: debounced refreshes of the now-playing state, the watch
// on the now-playing process, commands from the input, and every output line.
class MediaHelper {
public:
    static constexpr std::chrono::milliseconds playerChangeDelay{60};
    static constexpr std::chrono::milliseconds commandDelay{150};
    static constexpr std::chrono::milliseconds playerVanishedDelay{200};
    static constexpr std::chrono::milliseconds processExitDelay{250};
    // The longest a change waits for its refresh: a player that never stops changing is still
    // reported.
    static constexpr std::chrono::milliseconds maximumWait{250};
    // How long the end of input waits for commands still on their way to a player; the
    // process ends well within a second of it.
    static constexpr std::chrono::milliseconds finishGrace{400};

    MediaHelper(NowPlayingSource& source, ProcessMonitor& processes, Clock& clock,
                std::function<void(std::string_view)> write);
    ~MediaHelper();
    MediaHelper(const MediaHelper&) = delete;
    MediaHelper& operator=(const MediaHelper&) = delete;

    // Writes ready, starts the source and reports the state as soon as it is known.
    void start();
    // One line of input.
    void handleLine(std::string_view line);
    // The input ended: `done` runs once the commands already sent have been delivered, or after
    // a short grace.
    void finish(std::function<void()> done);

    // Debounce: a newer schedule replaces the pending one, but never past `maximumWait` after
    // the first change still waiting.
    void scheduleRefresh(Clock::Duration delay);
    // Queries at once, or right after the answer to the query already on its way.
    void refreshNow();

    bool isRefreshPending() const { return pendingRefresh_.isPending(); }
    bool isQuerying() const { return querying_; }
    pid_t watchedPid() const { return watchedPid_; }

private:
    void arm(Clock::TimePoint now);
    void answered(const std::optional<NowPlayingSnapshot>& snapshot);
    void report(const std::optional<NowPlayingSnapshot>& snapshot);
    void watchProcess(pid_t pid);
    void commandDone();

    NowPlayingSource& source_;
    ProcessMonitor& processes_;
    Clock& clock_;
    std::function<void(std::string_view)> write_;
    NowPlayingEncoder encoder_;
    DelayedJob pendingRefresh_;
    Clock::TimePoint waitingSince_; // the first change not refreshed yet
    Clock::TimePoint refreshDue_;
    Clock::TimePoint timerDue_;
    // One query at a time: a slow player is asked again once it answered, so its answers are
    // never all overtaken and dropped.
    bool querying_ = false;
    bool queryAgain_ = false;
    pid_t watchedPid_ = 0;
    std::unique_ptr<ProcessMonitor::Watch> watch_;
    int commandsInFlight_ = 0;
    std::function<void()> finished_;
    DelayedJob finishTimeout_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orlet
