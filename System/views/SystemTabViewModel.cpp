/*
 * Exposes the monitor's current snapshot and the user's hidden statistics to the system tab's QML
 * as read-only properties. Each getter recomputes from the live snapshot or settings on every
 * read, mostly through SystemTabFormat, so nothing is cached here. A single faceChanged signal,
 * raised by a new snapshot or by a change to the hidden statistics, tells QML to read them all
 * again. The core and history models are passed on from the monitor as they are.
 */
#include "System/views/SystemTabViewModel.h"

#include "Platform/StatFormat.h"
#include "Settings/AppSettings.h"
#include "Style/StatColor.h"
#include "System/SystemMonitor.h"

namespace orlet {

SystemTabViewModel::SystemTabViewModel(SystemMonitor& monitor, AppSettings& settings,
                                       QObject* parent)
    : QObject(parent), monitor_(monitor), settings_(settings) {
    connect(&monitor_, &SystemMonitor::snapshotChanged, this, &SystemTabViewModel::faceChanged);
    connect(&settings_, &AppSettings::hiddenStatsChanged, this, &SystemTabViewModel::faceChanged);
}

bool SystemTabViewModel::showsCpu() const {
    return settings_.isShown(AppSettings::Stat::cpu);
}

bool SystemTabViewModel::showsGpu() const {
    return settings_.isShown(AppSettings::Stat::gpu);
}

bool SystemTabViewModel::showsRam() const {
    return settings_.isShown(AppSettings::Stat::ram);
}

bool SystemTabViewModel::showsSsd() const {
    return settings_.isShown(AppSettings::Stat::ssd);
}

int SystemTabViewModel::tileCount() const {
    // Each shown statistic adds one, so the count runs from 0 to 4 whether or not a reading
    // exists.
    return int(showsCpu()) + int(showsGpu()) + int(showsRam()) + int(showsSsd());
}

QString SystemTabViewModel::cpuValue() const {
    // Builds the whole tile and keeps one field; the other tile getters do the same and rebuild
    // their tile on every read.
    return SystemTabFormat::cpuTile(monitor_.snapshot()).value;
}

bool SystemTabViewModel::hasCores() const {
    // The core bars depend on a CPU sample existing, not on the CPU setting.
    return monitor_.snapshot().cpu.has_value();
}

CoreLoadModel* SystemTabViewModel::cores() const {
    return monitor_.cores();
}

HistoryModel* SystemTabViewModel::cpuHistory() const {
    return monitor_.cpuHistoryModel();
}

QString SystemTabViewModel::gpuValue() const {
    return SystemTabFormat::gpuTile(monitor_.snapshot()).value;
}

QString SystemTabViewModel::gpuDetail() const {
    return SystemTabFormat::gpuTile(monitor_.snapshot()).detail;
}

HistoryModel* SystemTabViewModel::gpuHistory() const {
    return monitor_.gpuHistoryModel();
}

QString SystemTabViewModel::ramValue() const {
    return SystemTabFormat::ramTile(monitor_.snapshot()).value;
}

QString SystemTabViewModel::ramDetail() const {
    return SystemTabFormat::ramTile(monitor_.snapshot()).detail;
}

double SystemTabViewModel::ramFraction() const {
    return SystemTabFormat::ramTile(monitor_.snapshot()).fraction;
}

QColor SystemTabViewModel::ramColor() const {
    return SystemTabFormat::ramTile(monitor_.snapshot()).color;
}

bool SystemTabViewModel::hasPressure() const {
    return monitor_.snapshot().memory.has_value();
}

QString SystemTabViewModel::pressureText() const {
    const auto& memory = monitor_.snapshot().memory;
    // Empty without memory, the same case in which hasPressure is false.
    return memory ? SystemTabFormat::pressureText(memory->pressure) : QString();
}

QString SystemTabViewModel::ssdValue() const {
    return SystemTabFormat::ssdTile(monitor_.snapshot()).value;
}

QString SystemTabViewModel::ssdDetail() const {
    return SystemTabFormat::ssdTile(monitor_.snapshot()).detail;
}

double SystemTabViewModel::ssdFraction() const {
    return SystemTabFormat::ssdTile(monitor_.snapshot()).fraction;
}

QColor SystemTabViewModel::ssdColor() const {
    return SystemTabFormat::ssdTile(monitor_.snapshot()).color;
}

bool SystemTabViewModel::showsFooter() const {
    // Passes the network and battery settings as they stand, not whether those readings exist,
    // along with memory for the swap line.
    return SystemTabFormat::showsFooter(settings_.isShown(AppSettings::Stat::network),
                                        settings_.isShown(AppSettings::Stat::battery),
                                        monitor_.snapshot().memory);
}

bool SystemTabViewModel::showsNetwork() const {
    return settings_.isShown(AppSettings::Stat::network);
}

bool SystemTabViewModel::hasNetwork() const {
    return monitor_.snapshot().network.has_value();
}

QString SystemTabViewModel::downloadText() const {
    const auto& network = monitor_.snapshot().network;
    // Empty without a network reading, the case in which hasNetwork is false.
    return network ? StatFormat::rate(network->download) : QString();
}

QString SystemTabViewModel::uploadText() const {
    const auto& network = monitor_.snapshot().network;
    return network ? StatFormat::rate(network->upload) : QString();
}

QString SystemTabViewModel::swapText() const {
    return SystemTabFormat::swapText(monitor_.snapshot().memory);
}

bool SystemTabViewModel::showsBattery() const {
    // Unlike showsFooter, this also needs a battery reading, so a machine without one shows no
    // battery even with the setting on.
    return settings_.isShown(AppSettings::Stat::battery) && monitor_.snapshot().battery;
}

QString SystemTabViewModel::batterySymbol() const {
    const auto& battery = monitor_.snapshot().battery;
    return battery ? SystemTabFormat::batterySymbol(*battery) : QString();
}

QString SystemTabViewModel::batteryText() const {
    const auto& battery = monitor_.snapshot().battery;
    return battery ? SystemTabFormat::batteryText(*battery) : QString();
}

QColor SystemTabViewModel::batteryColor() const {
    // Plugged in but not charging counts as not charging, so it gets the 70% white.
    const auto& battery = monitor_.snapshot().battery;
    // Green while it fills up.
    return battery && battery->isCharging ? StatColor::memory() : QColor::fromRgbF(1, 1, 1, 0.7f);
}

} // namespace orlet
