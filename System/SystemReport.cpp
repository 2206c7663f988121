/*
 * Produces a one-off report from the command line. It primes a fresh sampler hub, sleeps the same
 * interval the monitor would use while viewed (doubled in low power mode), takes one sample, and
 * writes it to standard output as indented JSON. Each statistic the sample lacks becomes JSON
 * null. The return value is 0 only when the whole text was written and flushed, otherwise 1.
 */
#include "System/SystemReport.h"

#include "System/PowerProfiles.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

namespace orlet {
namespace {

// The converter runs only for a present value, and an absent value becomes JSON null.
template <typename Value, typename Convert>
nlohmann::json orNull(const std::optional<Value>& value, Convert convert) {
    return value ? convert(*value) : nlohmann::json(nullptr);
}

const char* pressureName(MemoryStats::Pressure pressure) {
    switch (pressure) {
    case MemoryStats::Pressure::normal:
        return "normal";
    case MemoryStats::Pressure::warning:
        return "warning";
    case MemoryStats::Pressure::critical:
        return "critical";
    }
    // A pressure value outside the listed cases is written as "normal".
    return "normal";
}

} // namespace

SystemSnapshot SystemReport::sampleTwice(SamplerHub& hub, Clock::Duration interval) {
    // This blocks the calling thread for the whole interval and reads steady_clock directly rather
    // than going through a Clock.
    hub.prime(std::chrono::steady_clock::now());
    std::this_thread::sleep_for(interval);
    return hub.sample([] { return std::chrono::steady_clock::now(); });
}

std::string SystemReport::json(const SystemSnapshot& snapshot) {
    nlohmann::json report;
    report["cpu"] = orNull(snapshot.cpu, [](const CPULoad& cpu) {
        return nlohmann::json{{"total", cpu.total}, {"perCore", cpu.perCore}};
    });
    report["gpu"] = orNull(snapshot.gpu, [](double gpu) { return nlohmann::json(gpu); });
    report["memory"] = orNull(snapshot.memory, [](const MemoryStats& memory) {
        return nlohmann::json{{"total", memory.total},
                              {"used", memory.used},
                              {"app", memory.app},
                              {"wired", memory.wired},
                              {"compressed", memory.compressed},
                              {"cached", memory.cached},
                              {"swapUsed", memory.swapUsed},
                              {"pressure", pressureName(memory.pressure)}};
    });
    report["storage"] = orNull(snapshot.storage, [](const StorageStats& storage) {
        return nlohmann::json{{"total", storage.total}, {"available", storage.available}};
    });
    report["network"] = orNull(snapshot.network, [](const NetworkRates& network) {
        return nlohmann::json{{"download", network.download}, {"upload", network.upload}};
    });
    report["battery"] = orNull(snapshot.battery, [](const BatteryStatus& battery) {
        return nlohmann::json{
            {"level", battery.level},
            {"isCharging", battery.isCharging},
            {"isPluggedIn", battery.isPluggedIn},
            {"minutesRemaining", orNull(battery.minutesRemaining,
                                        [](int minutes) { return nlohmann::json(minutes); })}};
    });
    // Indented by two spaces, with a trailing newline so the output ends cleanly in a terminal.
    return report.dump(2) + "\n";
}

int SystemReport::run(double sampleInterval) {
    SamplerHub hub;
    PowerProfiles profiles;
    // For example, a setting of 0 becomes 1 second, and 2 seconds when low power mode is on.
    const Clock::Duration interval =
        SystemMonitor::viewingInterval(sampleInterval, profiles.isLowPowerModeEnabled());
    const std::string text = json(sampleTwice(hub, interval));
    // A short write or a failed flush both give exit code 1.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

} // namespace orlet
