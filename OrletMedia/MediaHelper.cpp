/*
 * Source changes, process exits and commands all go through scheduleRefresh(), whose single timer
 * ends in refreshNow(). refreshNow() keeps one query in flight, and each answer goes to report(),
 * which points the process watch at the reported pid and writes one encoded line. Every callback
 * given to the source or the monitor holds a weak pointer to alive_, so one that arrives after the
 * helper is destroyed does nothing.
 */
#include "OrletMedia/MediaHelper.h"

#include <algorithm>
#include <utility>

namespace orlet {

MediaHelper::MediaHelper(NowPlayingSource& source, ProcessMonitor& processes, Clock& clock,
                         std::function<void(std::string_view)> write)
    : source_(source), processes_(processes), clock_(clock), write_(std::move(write)) {
    source_.onChange = [this](NowPlayingSource::Change change) {
        scheduleRefresh(change == NowPlayingSource::Change::vanished ? playerVanishedDelay
                                                                     : playerChangeDelay);
    };
}

MediaHelper::~MediaHelper() {
    // Cleared so the source stops calling into this helper once it is gone.
    source_.onChange = nullptr;
}

void MediaHelper::start() {
    write_(NowPlayingEncoder::ready());
    source_.start([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) {
            refreshNow();
        }
    });
}

void MediaHelper::handleLine(std::string_view line) {
    const std::optional<HelperCommand> command = HelperCommand::parse(line);
    if (!command) {
        return;
    }
    // A refresh command sends nothing to the player, but every parsed command schedules a refresh,
    // so a command's effect is reported about commandDelay later.
    if (command->kind != HelperCommand::Kind::refresh) {
        ++commandsInFlight_;
        source_.send(*command, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) {
                commandDone();
            }
        });
    }
    scheduleRefresh(commandDelay);
}

void MediaHelper::finish(std::function<void()> done) {
    if (commandsInFlight_ == 0) {
        done();
        return;
    }
    finished_ = std::move(done);
    finishTimeout_ = clock_.schedule(finishGrace, [this] {
        // Whichever comes first, the last command's completion or this timer, runs done;
        // std::exchange empties finished_ so the other cannot run it again.
        if (auto done = std::exchange(finished_, nullptr)) {
            done();
        }
    });
}

void MediaHelper::commandDone() {
    if (--commandsInFlight_ == 0 && finished_) {
        finishTimeout_.cancel();
        std::exchange(finished_, nullptr)();
    }
}

void MediaHelper::scheduleRefresh(Clock::Duration delay) {
    const Clock::TimePoint now = clock_.now();
    const bool waiting = pendingRefresh_.isPending();
    if (!waiting) {
        waitingSince_ = now;
    }
    // A change at 0 ms with a 60 ms delay is due at 60; a command at 10 ms moves it to 160; later
    // schedules can never push it past 250, the first change plus maximumWait.
    refreshDue_ = std::min(now + delay, waitingSince_ + maximumWait);
    // A later time is taken up when the timer fires: a flood of changes costs no timer each.
    if (!waiting || refreshDue_ < timerDue_) {
        arm(now);
    }
}

void MediaHelper::arm(Clock::TimePoint now) {
    timerDue_ = refreshDue_;
    pendingRefresh_ = clock_.schedule(refreshDue_ - now, [this] {
        const Clock::TimePoint firedAt = clock_.now();
        // If a later schedule moved the due time on, the timer is set again for what remains:
        // firing at 60 with the refresh due at 160 waits 100 ms more.
        if (firedAt < refreshDue_) {
            arm(firedAt);
        } else {
            refreshNow();
        }
    });
}

void MediaHelper::refreshNow() {
    pendingRefresh_.cancel();
    // A request made while an answer is pending costs at most one extra query, run by answered().
    if (querying_) {
        queryAgain_ = true;
        return;
    }
    querying_ = true;
    source_.query([this, alive = std::weak_ptr<bool>(alive_)](
                      const std::optional<NowPlayingSnapshot>& snapshot) {
        if (alive.lock()) {
            answered(snapshot);
        }
    });
}

void MediaHelper::answered(const std::optional<NowPlayingSnapshot>& snapshot) {
    querying_ = false;
    report(snapshot);
    if (std::exchange(queryAgain_, false)) {
        refreshNow();
    }
}

void MediaHelper::report(const std::optional<NowPlayingSnapshot>& snapshot) {
    // The watch follows the player even while it has no title, so its exit is noticed.
    watchProcess(snapshot ? snapshot->pid : 0);
    if (!snapshot || !snapshot->title || snapshot->title->empty()) {
        write_(encoder_.nothingPlaying());
        return;
    }
    // A player whose process has exited is reported as nothing playing, even while the bus still
    // lists its title.
    if (snapshot->pid > 0 && processes_.isGone(snapshot->pid)) {
        write_(encoder_.nothingPlaying());
        return;
    }
    write_(encoder_.encode(*snapshot));
}

void MediaHelper::watchProcess(pid_t pid) {
    if (pid == watchedPid_) {
        return;
    }
    // The old watch is dropped before the new pid is stored, and pid 0, the value used when there
    // is no snapshot, leaves no watch.
    watch_.reset();
    watchedPid_ = pid;
    if (pid > 0) {
        watch_ = processes_.watch(pid, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) {
                scheduleRefresh(processExitDelay);
            }
        });
    }
}

} // namespace orlet
