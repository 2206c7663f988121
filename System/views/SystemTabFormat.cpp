/*
 * Turns a SystemSnapshot into the system tab's tile texts, meter fractions and colours, footer
 * texts and battery symbol. It also holds the layout arithmetic that QML calls for tile widths,
 * core bars and the sparkline. All of it is static and depends only on its arguments; an absent
 * statistic yields the dash and an empty meter.
 */
#include "System/views/SystemTabFormat.h"

#include "Platform/StatFormat.h"
#include "Style/StatColor.h"
#include "Style/views/Fonts.h"

#include <algorithm>
#include <cmath>

namespace orlet {
namespace {

constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
const QString absent = QStringLiteral("—");

// Clamps a meter share to 0…1 and maps NaN to 0, so a broken reading draws an empty meter.
double unit(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// A zero or negative whole gives 0 instead of being divided by.
double share(double part, double whole) {
    return whole > 0 ? part / whole : 0;
}

// Divides by 1024³: 8053063680 bytes gives 7.5 before it is formatted.
QString gigabytes(double bytes) {
    return StatFormat::decimal(bytes / gibibyte) + QStringLiteral(" GB");
}

} // namespace

SystemTabFormat::Tile SystemTabFormat::cpuTile(const SystemSnapshot& snapshot) {
    return {snapshot.cpu ? StatFormat::percent(snapshot.cpu->total) : absent, {}, 0, {}};
}

SystemTabFormat::Tile SystemTabFormat::gpuTile(const SystemSnapshot& snapshot) {
    if (!snapshot.gpu) {
        return {absent, QStringLiteral("unavailable"), 0, {}};
    }
    return {StatFormat::percent(*snapshot.gpu), QStringLiteral("utilisation"), 0, {}};
}

SystemTabFormat::Tile SystemTabFormat::ramTile(const SystemSnapshot& snapshot) {
    if (!snapshot.memory) {
        // Without memory the meter is empty but keeps the normal pressure colour.
        return {absent, {}, 0, pressureColor(MemoryStats::Pressure::normal)};
    }
    const MemoryStats& memory = *snapshot.memory;
    return {gigabytes(double(memory.used)), QStringLiteral("of ") + gigabytes(double(memory.total)),
            unit(share(double(memory.used), double(memory.total))), pressureColor(memory.pressure)};
}

SystemTabFormat::Tile SystemTabFormat::ssdTile(const SystemSnapshot& snapshot) {
    if (!snapshot.storage) {
        return {absent, {}, 0, storageColor(0)};
    }
    const StorageStats& storage = *snapshot.storage;
    // A volume may report more free space than its size while it settles.
    const std::uint64_t used =
        storage.available > storage.total ? 0 : storage.total - storage.available;
    // Example: with a 500 GB total and 88 GB available, used is 412 and the fraction 0.824, below
    // storageFullFraction, so the meter gets the storage colour; 40 GB available gives 0.92 and
    // the bad colour.
    const double fraction = share(double(used), double(storage.total));
    return {StatFormat::storage(used),
            StatFormat::storage(storage.available) + QStringLiteral(" free"), unit(fraction),
            storageColor(fraction)};
}

QString SystemTabFormat::pressureText(MemoryStats::Pressure pressure) {
    switch (pressure) {
    case MemoryStats::Pressure::normal:
        return QStringLiteral("OK");
    case MemoryStats::Pressure::warning:
        return QStringLiteral("HIGH");
    case MemoryStats::Pressure::critical:
        return QStringLiteral("CRIT");
    }
    // Reached only for a value outside the three named pressures, and the text is then empty.
    return {};
}

QColor SystemTabFormat::pressureColor(MemoryStats::Pressure pressure) {
    switch (pressure) {
    case MemoryStats::Pressure::normal:
        return StatColor::memory();
    case MemoryStats::Pressure::warning:
        return StatColor::warn();
    case MemoryStats::Pressure::critical:
        return StatColor::bad();
    }
    return StatColor::memory();
}

QColor SystemTabFormat::storageColor(double fraction) {
    return fraction > storageFullFraction ? StatColor::bad() : StatColor::storage();
}

QString SystemTabFormat::swapText(const std::optional<MemoryStats>& memory) {
    if (!memory || memory->swapUsed == 0) {
        return {};
    }
    return QStringLiteral("Swap ") + gigabytes(double(memory->swapUsed));
}

bool SystemTabFormat::showsFooter(bool showsNetwork, bool showsBattery,
                                  const std::optional<MemoryStats>& memory) {
    // Either setting alone shows the footer, and so does swap in use when both are off.
    return showsNetwork || showsBattery || !swapText(memory).isEmpty();
}

QString SystemTabFormat::batterySymbol(const BatteryStatus& battery) {
    // Any connection to power shows the charging symbol, whatever the level.
    if (battery.isCharging || battery.isPluggedIn) {
        return QStringLiteral("battery.100percent.bolt");
    }
    // The cut-offs lie about midway between quarters, so the level picks the nearest of 0, 25, 50,
    // 75 and 100 percent; a level of 0.40 shows 50percent.
    if (battery.level < 0.13) {
        return QStringLiteral("battery.0percent");
    }
    if (battery.level < 0.38) {
        return QStringLiteral("battery.25percent");
    }
    if (battery.level < 0.63) {
        return QStringLiteral("battery.50percent");
    }
    if (battery.level < 0.88) {
        return QStringLiteral("battery.75percent");
    }
    return QStringLiteral("battery.100percent");
}

QString SystemTabFormat::batteryText(const BatteryStatus& battery) {
    QString text = StatFormat::percent(battery.level);
    if (battery.minutesRemaining) {
        text += QStringLiteral(" · ") + StatFormat::duration(*battery.minutesRemaining);
    }
    return text;
}

std::vector<QPointF> SystemTabFormat::sparklinePoints(const std::vector<double>& values,
                                                      int capacity, QSizeF size) {
    const auto n = static_cast<int>(values.size());
    if (n < 2) {
        return {};
    }
    // Spreads the slots over the full width: a capacity of 60 on a 118-wide canvas gives a step of
    // 2. A capacity of one or less divides by 1.
    const double step = size.width() / std::max(capacity - 1, 1);
    // Right-aligns the series: with 10 values x0 is 118 − 18 = 100, so the newest point sits at x
    // 118.
    const double x0 = size.width() - step * (n - 1);
    std::vector<QPointF> points;
    points.reserve(values.size());
    for (int i = 0; i < n; ++i) {
        const double v = unit(values[std::size_t(i)]);
        // Maps 0 to height − 1 and 1 to 1: on a 24-high canvas 0 gives 23 and 1 gives 1, which
        // keeps the stroke one unit away from both edges.
        points.emplace_back(x0 + step * i, size.height() - 1 - (size.height() - 2) * v);
    }
    return points;
}

double SystemTabFormat::tileWidth(double width, int count) {
    const int tiles = std::max(count, 1);
    // Takes the gaps out before the row is shared: 320 wide with 4 tiles gives (320 − 24) / 4 =
    // 74. A count of zero counts as one, and the result is never negative.
    return std::max((width - tileSpacing * (tiles - 1)) / tiles, 0.0);
}

double SystemTabFormat::meterWidth(double track, double fraction) {
    return std::max(track * unit(fraction), meterMinimumWidth);
}

double SystemTabFormat::coreBarHeight(double load) {
    // An idle core still shows a bar 2 units high; a fully loaded one reaches coreBarHeightMax.
    return std::max(unit(load) * coreBarHeightMax, 2.0);
}

double SystemTabFormat::coreBarOpacity(double load) {
    return 0.35 + 0.65 * unit(load);
}

QFont SystemTabFormat::titleFont() {
    QFont font = Fonts::system(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

} // namespace orlet
