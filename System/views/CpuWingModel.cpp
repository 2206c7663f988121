/*
 * Formats the monitor's CPU load for the closed notch's wing and caches that text, so a cpuChanged
 * signal reaches QML as textChanged only when the shown text differs.
 */
#include "System/views/CpuWingModel.h"

#include "Platform/StatFormat.h"
#include "System/SystemMonitor.h"

namespace orlet {

CpuWingModel::CpuWingModel(SystemMonitor& monitor, QObject* parent)
    : QObject(parent), monitor_(monitor), text_(text()) {
    connect(&monitor_, &SystemMonitor::cpuChanged, this, &CpuWingModel::refresh);
}

QString CpuWingModel::text() const {
    return monitor_.hasCpu() ? StatFormat::percent(monitor_.cpu())
                             : QString::fromUtf8(noSampleText);
}

void CpuWingModel::refresh() {
    const QString now = text();
    if (now != text_) {
        text_ = now;
        emit textChanged();
    }
}

} // namespace orlet
