/*
 * Runs the sampling loop and publishes each result on the main thread. Viewer demand, the pinned
 * CPU wing and suspension feed `updateLoop`, which starts or stops the loop. A loop primes the hub
 * on the worker, waits `primingGap`, then repeats passes. Each pass samples on the worker, queues
 * the result back here, applies it, and schedules the next pass after `interval()`. Every loop has
 * a number, and queued callbacks carrying a stale number return early, so a stopped loop never
 * writes.
 */
#include "System/SystemMonitor.h"

#include "System/SamplerHub.h"

#include <QMetaObject>
#include <cmath>

namespace orlet {

SystemMonitor::SystemMonitor(Clock& clock, std::unique_ptr<SamplerHub> hub,
                             std::function<double()> sampleInterval,
                             std::function<bool()> lowPowerMode, QObject* parent)
    : QObject(parent), clock_(clock), hub_(std::move(hub)),
      sampleInterval_(std::move(sampleInterval)), lowPowerMode_(std::move(lowPowerMode)),
      cores_(new CoreLoadModel(this)), cpuHistory_(new HistoryModel(historyCapacity, this)),
      gpuHistory_(new HistoryModel(historyCapacity, this)) {}

// The worker may still be inside a pass; it must be gone before the hub it uses.
SystemMonitor::~SystemMonitor() {
    // The wait is cancelled first, so no scheduled `sampleNext` can post new work while the worker
    // stops.
    wait_.cancel();
    worker_.stop();
}

void SystemMonitor::acquire() {
    const bool wasUnwatched = demand_ == 0;
    ++demand_;
    // The slow loop of the pinned wing would make the panel wait out its 5 seconds: a new
    // loop primes afresh and samples at the viewing interval.
    if (wasUnwatched && loop_) {
        stopLoop();
    }
    updateLoop();
}

void SystemMonitor::release() {
    // Extra releases are clamped to zero, so a later acquire still counts as the first viewer.
    demand_ = std::max(demand_ - 1, 0);
    updateLoop();
}

void SystemMonitor::setPinnedDemand(bool pinned) {
    pinnedDemand_ = pinned;
    updateLoop();
}

void SystemMonitor::setSuspended(bool suspended) {
    isSuspended_ = suspended;
    updateLoop();
}

Clock::Duration SystemMonitor::interval() const {
    // With no viewers, only the pinned wing is left, which samples every 5 seconds. Otherwise the
    // setting is used, or 1 second when no callback was given.
    if (demand_ < 1) {
        return pinnedInterval;
    }
    return viewingInterval(sampleInterval_ ? sampleInterval_() : 1.0, lowPower_);
}

Clock::Duration SystemMonitor::viewingInterval(double seconds, bool lowPowerMode) {
    // A zero, negative or broken setting would sample without pause.
    if (!std::isfinite(seconds) || seconds <= 0) {
        seconds = 1.0;
    }
    // The setting is capped at one day, then doubled in low power mode. For example, 1.5 s in low
    // power mode gives 3000 ms.
    seconds = std::min(seconds, 86400.0) * (lowPowerMode ? 2 : 1);
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

void SystemMonitor::updateLoop() {
    // Suspension stops sampling even while somebody views or the wing is pinned.
    if ((demand_ < 1 && !pinnedDemand_) || isSuspended_) {
        if (loop_) {
            stopLoop();
        }
        setRunning(false);
        return;
    }
    // A running loop is left alone, so a change of pinning or a second viewer does not restart it.
    if (!loop_) {
        setRunning(true);
        startLoop();
    }
}

void SystemMonitor::startLoop() {
    // A fresh number per loop makes callbacks of any earlier loop mismatch `loop_` and do nothing.
    const std::uint64_t loop = ++loopCount_;
    loop_ = loop;
    worker_.start();
    SamplerHub* hub = hub_.get();
    Clock* clock = &clock_;
    worker_.post([this, hub, clock, loop] {
        hub->prime(clock->now());
        QMetaObject::invokeMethod(
            this,
            [this, loop] {
                // The loop may have been stopped or replaced while the worker was priming.
                if (loop_ != loop) {
                    return;
                }
                wait_ = clock_.schedule(primingGap, [this, loop] { sampleNext(loop); });
            },
            Qt::QueuedConnection);
    });
}

void SystemMonitor::stopLoop() {
    loop_.reset();
    wait_.cancel();
    worker_.stop();
}

void SystemMonitor::sampleNext(std::uint64_t loop) {
    if (loop_ != loop) {
        return;
    }
    SamplerHub* hub = hub_.get();
    Clock* clock = &clock_;
    // The low-power callback is copied into the job and asked on the worker. An empty callback
    // counts as not in low power mode.
    worker_.post([this, hub, clock, loop, lowPowerMode = lowPowerMode_] {
        Pass pass;
        pass.snapshot = hub->sample([clock] { return clock->now(); });
        pass.lowPowerMode = lowPowerMode && lowPowerMode();
        QMetaObject::invokeMethod(
            this, [this, loop, pass = std::move(pass)] { finishPass(loop, pass); },
            Qt::QueuedConnection);
    });
}

void SystemMonitor::finishPass(std::uint64_t loop, const Pass& pass) {
    // A loop cancelled while its pass ran never writes a snapshot.
    if (loop_ != loop) {
        return;
    }
    // This pass's low-power answer is stored before `interval()` reads it, so it sets the very
    // next wait.
    lowPower_ = pass.lowPowerMode;
    apply(pass.snapshot);
    wait_ = clock_.schedule(interval(), [this, loop] { sampleNext(loop); });
}

void SystemMonitor::apply(const SystemSnapshot& snapshot) {
    // Histories grow on every pass, even when the snapshot is unchanged, so sparklines keep moving
    // with time.
    if (snapshot.cpu) {
        cpuHistory_->append(snapshot.cpu->total);
        emit cpuHistoryChanged();
    }
    if (snapshot.gpu) {
        gpuHistory_->append(*snapshot.gpu);
        emit gpuHistoryChanged();
    }
    // An identical snapshot fires no statistic signal and no snapshotChanged.
    if (snapshot == snapshot_) {
        return;
    }
    const SystemSnapshot old = std::exchange(snapshot_, snapshot);
    // With no CPU reading, the cores model is emptied.
    cores_->setLoads(snapshot_.cpu ? snapshot_.cpu->perCore : std::vector<double>{});

    // Each statistic's signal fires when what the views read of it changed.
    const auto cpuShown = [](const SystemSnapshot& s) {
        return s.cpu ? std::optional<double>(s.cpu->total) : std::nullopt;
    };
    // Memory fields outside total, used, swap and pressure do not fire memoryChanged.
    const auto memoryShown = [](const SystemSnapshot& s) {
        return s.memory ? std::optional(std::tuple(s.memory->total, s.memory->used,
                                                   s.memory->swapUsed, s.memory->pressure))
                        : std::nullopt;
    };
    if (cpuShown(old) != cpuShown(snapshot_)) {
        emit cpuChanged();
    }
    if (old.gpu != snapshot_.gpu) {
        emit gpuChanged();
    }
    if (memoryShown(old) != memoryShown(snapshot_)) {
        emit memoryChanged();
    }
    if (old.storage != snapshot_.storage) {
        emit storageChanged();
    }
    if (old.network != snapshot_.network) {
        emit networkChanged();
    }
    if (old.battery != snapshot_.battery) {
        emit batteryChanged();
    }
    emit snapshotChanged();
}

double SystemMonitor::memoryTotal() const {
    return snapshot_.memory ? static_cast<double>(snapshot_.memory->total) : 0;
}

double SystemMonitor::memoryUsed() const {
    return snapshot_.memory ? static_cast<double>(snapshot_.memory->used) : 0;
}

double SystemMonitor::swapUsed() const {
    return snapshot_.memory ? static_cast<double>(snapshot_.memory->swapUsed) : 0;
}

SystemMonitor::PressureKind SystemMonitor::memoryPressure() const {
    if (!snapshot_.memory) {
        return PressureKind::Unknown;
    }
    // A pressure value outside the listed cases falls through to Unknown.
    switch (snapshot_.memory->pressure) {
    case MemoryStats::Pressure::normal:
        return PressureKind::Normal;
    case MemoryStats::Pressure::warning:
        return PressureKind::Warning;
    case MemoryStats::Pressure::critical:
        return PressureKind::Critical;
    }
    return PressureKind::Unknown;
}

double SystemMonitor::storageTotal() const {
    return snapshot_.storage ? static_cast<double>(snapshot_.storage->total) : 0;
}

double SystemMonitor::storageAvailable() const {
    return snapshot_.storage ? static_cast<double>(snapshot_.storage->available) : 0;
}

int SystemMonitor::minutesRemaining() const {
    // -1 covers both no battery and no estimate yet.
    return snapshot_.battery ? snapshot_.battery->minutesRemaining.value_or(-1) : -1;
}

void SystemMonitor::setRunning(bool running) {
    // The signal fires only on an actual change, so repeated stops stay silent.
    if (isRunning_ != running) {
        isRunning_ = running;
        emit isRunningChanged();
    }
}

} // namespace orlet
