#pragma once

#include "FakeSystemSource.h"
#include "NoLoginItem.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "System/views/SystemTabViewModel.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <thread>

namespace orlet::test {

// The system tab's model on the real monitor over a fake machine, with its own settings, on a
// manual clock. For the view tests and the gallery.
class SystemTabScene {
public:
    // The machine of most states: two processors, 16 GiB with 6.5 in use, a 1 TB disk with
    // 380 GB free, a battery at 76 % with 3 h 12 m left.
    static FakeSystemSource::Values machine() {
        constexpr std::uint64_t GiB = 1ULL << 30;
        return {
            .ticks = std::vector<CPUTicks>(8),
            .acceleratorPercents = {18},
            .memory =
                VMCounters{
                    .total = 16 * GiB, .internal = 5 * GiB, .wired = GiB, .compressed = GiB / 2},
            .pressureLevel = 1,
            .volume = StorageStats{1'000'000'000'000, 380'000'000'000},
            .interfaces = std::map<std::string, InterfaceTotals>{{"eth0", {}}},
            .powerSources = std::vector<PowerSource>{{.isInternalBattery = true,
                                                      .currentCapacity = 76,
                                                      .maxCapacity = 100,
                                                      .minutesToEmpty = 192}},
        };
    }

    SystemTabScene() = default;
    ~SystemTabScene() { close(); }

    // The open notch appears: the monitor primes on `values` and takes its first sample with
    // the processors busy as `busy` says (percent, one per processor).
    void open(FakeSystemSource::Values values, const std::vector<int>& busy) {
        source->set(std::move(values));
        monitor.acquire();
        settle();
        pass(busy, SystemMonitor::primingGap);
    }
    // One more sample a second later; the network moved `received` and `sent` bytes.
    void pass(const std::vector<int>& busy, Clock::Duration after = std::chrono::seconds(1),
              std::uint64_t received = 0, std::uint64_t sent = 0) {
        source->change([&](FakeSystemSource::Values& v) {
            if (v.ticks) {
                for (std::size_t i = 0; i < v.ticks->size() && i < busy.size(); ++i) {
                    (*v.ticks)[i].user += std::uint32_t(busy[i]);
                    (*v.ticks)[i].idle += std::uint32_t(100 - busy[i]);
                }
            }
            if (v.interfaces && !v.interfaces->empty()) {
                v.interfaces->begin()->second.received += received;
                v.interfaces->begin()->second.sent += sent;
            }
        });
        clock.advance(after);
        settle();
    }
    void close() {
        if (monitor.demand() > 0) {
            monitor.release();
        }
    }

    QVariantMap properties() { return {{QStringLiteral("system"), QVariant::fromValue(&model)}}; }

    ManualClock clock;
    std::shared_ptr<FakeSystemSource> source = std::make_shared<FakeSystemSource>();
    SystemMonitor monitor{clock, std::make_unique<SamplerHub>(source), [] { return 1.0; },
                          [] { return false; }};
    TemporaryDirectory directory;
    DefaultsStore store{QString::fromStdString((directory.path() / "defaults.json").string())};
    NoLoginItem loginItem;
    AppSettings settings{store, loginItem};
    SystemTabViewModel model{monitor, settings};

private:
    // Until the worker's answer reached this thread: the monitor then waits on the clock.
    void settle() {
        for (int i = 0; i < 5000 && clock.pendingCount() == 0; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

} // namespace orlet::test
