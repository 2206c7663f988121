/*
 * Connects the System pane to AppSettings. The model forwards the settings' change signals as its
 * own and translates between interval picker indexes and stored seconds. When the closed-notch CPU
 * setting really changes, it also asks the notch to rerank its live activities.
 */
#include "Settings/views/SystemPaneModel.h"

namespace orlet {

SystemPaneModel::SystemPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    // Relays each settings signal, so a change made anywhere, not only in this pane, refreshes the
    // pane's controls.
    connect(&env_.settings, &AppSettings::hiddenStatsChanged, this, &SystemPaneModel::statsChanged);
    connect(&env_.settings, &AppSettings::sampleIntervalChanged, this,
            &SystemPaneModel::intervalChanged);
    connect(&env_.settings, &AppSettings::pinCPUChanged, this, &SystemPaneModel::pinCPUChanged);
}

const std::array<SystemPaneModel::Interval, 3>& SystemPaneModel::intervals() {
    // Built once on first call; the order fixes the picker indexes, 0 for 1 second, 1 for 2
    // seconds and 2 for 5 seconds.
    static const std::array<Interval, 3> all{
        {{1.0, "1 second"}, {2.0, "2 seconds"}, {5.0, "5 seconds"}}};
    return all;
}

QString SystemPaneModel::title(AppSettings::Stat stat) {
    switch (stat) {
    case AppSettings::Stat::cpu:
        return QStringLiteral("CPU");
    case AppSettings::Stat::gpu:
        return QStringLiteral("GPU");
    case AppSettings::Stat::ram:
        return QStringLiteral("Memory");
    case AppSettings::Stat::ssd:
        return QStringLiteral("Storage");
    case AppSettings::Stat::network:
        return QStringLiteral("Network");
    case AppSettings::Stat::battery:
        return QStringLiteral("Battery");
    }
    // Reached only for a value outside the listed enumerators; gives an empty title.
    return {};
}

void SystemPaneModel::setShown(AppSettings::Stat stat, bool shown) {
    env_.settings.setShown(stat, shown);
}

int SystemPaneModel::intervalIndex() const {
    const double stored = env_.settings.sampleInterval();
    for (std::size_t i = 0; i < intervals().size(); ++i) {
        // Exact comparison: a stored 2.0 gives index 1, while a stored value not offered here,
        // such as 3.0, falls through to -1.
        if (intervals()[i].seconds == stored) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SystemPaneModel::setIntervalIndex(int index) {
    // Rejects, for instance, the -1 a picker reports with nothing selected, and leaves the stored
    // interval unchanged.
    if (index < 0 || index >= static_cast<int>(intervals().size())) {
        return;
    }
    env_.settings.setSampleInterval(intervals()[static_cast<std::size_t>(index)].seconds);
}

void SystemPaneModel::setPinCPU(bool pinned) {
    // Compared before the write, because pinCPU() reads the same settings that the next line
    // changes.
    const bool changed = pinned != pinCPU();
    env_.settings.setPinCPU(pinned);
    // Reranks only on a real change and only when a callback was given.
    if (changed && env_.refreshLiveActivity) {
        env_.refreshLiveActivity();
    }
}

} // namespace orlet
