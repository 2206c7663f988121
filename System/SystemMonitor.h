#pragma once

#include "Platform/Clock.h"
#include "System/CoreLoadModel.h"
#include "System/HistoryModel.h"
#include "System/RingBuffer.h"
#include "System/SamplingThread.h"
#include "System/SystemSnapshot.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orlet {

class SamplerHub;

// Samples the machine while somebody looks: an open notch (any tab) or the closed notch's CPU
// wing. The samplers run on a worker of their own that exists only while sampling; the
// results and all state here belong to the main thread.
class SystemMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One monitor, made by the application")
    // clang-format off
    Q_PROPERTY(bool running READ isRunning NOTIFY isRunningChanged) ///< sampling now
    Q_PROPERTY(bool hasCpu READ hasCpu NOTIFY cpuChanged) ///< false until the first CPU sample
    Q_PROPERTY(double cpu READ cpu NOTIFY cpuChanged) ///< all processors' busy share, 0…1; 0 without a sample
    Q_PROPERTY(orlet::CoreLoadModel* cores READ cores CONSTANT) ///< each processor's busy share; empty without a sample
    Q_PROPERTY(orlet::HistoryModel* cpuHistory READ cpuHistoryModel CONSTANT) ///< the last 60 CPU totals, oldest first
    Q_PROPERTY(bool hasGpu READ hasGpu NOTIFY gpuChanged) ///< false while no GPU figure is known
    Q_PROPERTY(double gpu READ gpu NOTIFY gpuChanged) ///< GPU utilisation, 0…1; 0 when unknown
    Q_PROPERTY(orlet::HistoryModel* gpuHistory READ gpuHistoryModel CONSTANT) ///< the last 60 GPU figures, oldest first
    Q_PROPERTY(bool hasMemory READ hasMemory NOTIFY memoryChanged) ///< false until memory was read
    Q_PROPERTY(double memoryTotal READ memoryTotal NOTIFY memoryChanged) ///< bytes of physical memory; 0 when unknown
    Q_PROPERTY(double memoryUsed READ memoryUsed NOTIFY memoryChanged) ///< bytes, never above the total; 0 when unknown
    Q_PROPERTY(double swapUsed READ swapUsed NOTIFY memoryChanged) ///< bytes; 0 when unknown
    Q_PROPERTY(PressureKind memoryPressure READ memoryPressure NOTIFY memoryChanged) ///< Unknown until memory was read
    Q_PROPERTY(bool hasStorage READ hasStorage NOTIFY storageChanged) ///< false until the start-up volume was read
    Q_PROPERTY(double storageTotal READ storageTotal NOTIFY storageChanged) ///< bytes; 0 when unknown
    Q_PROPERTY(double storageAvailable READ storageAvailable NOTIFY storageChanged) ///< bytes an ordinary user may still write; 0 when unknown
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY networkChanged) ///< false until two readings gave a rate
    Q_PROPERTY(double download READ download NOTIFY networkChanged) ///< bytes per second; 0 when unknown
    Q_PROPERTY(double upload READ upload NOTIFY networkChanged) ///< bytes per second; 0 when unknown
    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY batteryChanged) ///< false on a machine without a battery
    Q_PROPERTY(double batteryLevel READ batteryLevel NOTIFY batteryChanged) ///< 0…1; 0 without a battery
    Q_PROPERTY(bool charging READ isCharging NOTIFY batteryChanged) ///< false without a battery
    Q_PROPERTY(bool pluggedIn READ isPluggedIn NOTIFY batteryChanged) ///< false without a battery
    Q_PROPERTY(int minutesRemaining READ minutesRemaining NOTIFY batteryChanged) ///< to full while charging, else to empty; -1 while estimating or without a battery
    // clang-format on

public:
    // Memory pressure as the views spell it.
    enum class PressureKind { Unknown, Normal, Warning, Critical };
    Q_ENUM(PressureKind)

    static constexpr std::size_t historyCapacity = 60;
    static constexpr std::chrono::milliseconds primingGap{250};
    static constexpr std::chrono::seconds pinnedInterval{5};

    // `sampleInterval` (seconds) is asked on the main thread once per pass; `lowPowerMode` on
    // the sampling worker, once per pass, since asking the system may block.
    SystemMonitor(Clock& clock, std::unique_ptr<SamplerHub> hub,
                  std::function<double()> sampleInterval, std::function<bool()> lowPowerMode,
                  QObject* parent = nullptr);
    ~SystemMonitor() override;

    // A viewer appears or goes; more releases than acquires are ignored.
    void acquire();
    void release();
    // The closed notch shows the CPU wing.
    void setPinnedDemand(bool pinned);
    // Screens asleep or the session switched away: nothing is sampled until it ends.
    void setSuspended(bool suspended);

    const SystemSnapshot& snapshot() const { return snapshot_; }
    const RingBuffer<double>& cpuHistory() const { return cpuHistory_->values(); }
    const RingBuffer<double>& gpuHistory() const { return gpuHistory_->values(); }
    bool isRunning() const { return isRunning_; }
    int demand() const { return demand_; }
    bool pinnedDemand() const { return pinnedDemand_; }
    bool isSuspended() const { return isSuspended_; }

    bool hasCpu() const { return snapshot_.cpu.has_value(); }
    double cpu() const { return snapshot_.cpu ? snapshot_.cpu->total : 0; }
    CoreLoadModel* cores() const { return cores_; }
    HistoryModel* cpuHistoryModel() const { return cpuHistory_; }
    bool hasGpu() const { return snapshot_.gpu.has_value(); }
    double gpu() const { return snapshot_.gpu.value_or(0); }
    HistoryModel* gpuHistoryModel() const { return gpuHistory_; }
    bool hasMemory() const { return snapshot_.memory.has_value(); }
    double memoryTotal() const;
    double memoryUsed() const;
    double swapUsed() const;
    PressureKind memoryPressure() const;
    bool hasStorage() const { return snapshot_.storage.has_value(); }
    double storageTotal() const;
    double storageAvailable() const;
    bool hasNetwork() const { return snapshot_.network.has_value(); }
    double download() const { return snapshot_.network ? snapshot_.network->download : 0; }
    double upload() const { return snapshot_.network ? snapshot_.network->upload : 0; }
    bool hasBattery() const { return snapshot_.battery.has_value(); }
    double batteryLevel() const { return snapshot_.battery ? snapshot_.battery->level : 0; }
    bool isCharging() const { return snapshot_.battery && snapshot_.battery->isCharging; }
    bool isPluggedIn() const { return snapshot_.battery && snapshot_.battery->isPluggedIn; }
    int minutesRemaining() const;

    // The wait after the current pass.
    Clock::Duration interval() const;
    // The wait between passes while somebody views the numbers.
    static Clock::Duration viewingInterval(double sampleInterval, bool lowPowerMode);

signals:
    void snapshotChanged();
    void cpuChanged();
    void gpuChanged();
    void memoryChanged();
    void storageChanged();
    void networkChanged();
    void batteryChanged();
    void cpuHistoryChanged();
    void gpuHistoryChanged();
    void isRunningChanged();

private:
    struct Pass {
        SystemSnapshot snapshot;
        bool lowPowerMode = false;
    };

    void updateLoop();
    void startLoop();
    void stopLoop();
    void sampleNext(std::uint64_t loop);
    void finishPass(std::uint64_t loop, const Pass& pass);
    void apply(const SystemSnapshot& snapshot);
    void setRunning(bool running);

    Clock& clock_;
    std::unique_ptr<SamplerHub> hub_;
    std::function<double()> sampleInterval_;
    std::function<bool()> lowPowerMode_;
    SystemSnapshot snapshot_;
    // Children, so the views' pointers stay valid as long as the monitor.
    CoreLoadModel* const cores_;
    HistoryModel* const cpuHistory_;
    HistoryModel* const gpuHistory_;
    bool isRunning_ = false;
    int demand_ = 0;
    bool pinnedDemand_ = false;
    bool isSuspended_ = false;
    bool lowPower_ = false;
    std::optional<std::uint64_t> loop_; ///< the running loop's number
    std::uint64_t loopCount_ = 0;
    DelayedJob wait_;
    SamplingThread worker_;
};

} // namespace orlet
