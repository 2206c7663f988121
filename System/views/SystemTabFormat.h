#pragma once

#include "System/BatteryStatus.h"
#include "System/MemoryStats.h"
#include "System/SystemSnapshot.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace orlet {

// The system tab's rules: what each tile, meter, graph and the footer show for a snapshot. The
// sizes QML needs are here too (`SystemTabFormat.meterWidth(…)`).
class SystemTabFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double tileSpacing READ tileSpacingValue CONSTANT) ///< between tiles

public:
    // One tile's texts and its meter, when it has one.
    struct Tile {
        QString value;       ///< the big number; "—" when the statistic is absent
        QString detail;      ///< the line below it; "" for none
        double fraction = 0; ///< of the meter, 0…1
        QColor color{};      ///< of the meter; invalid for a tile without one

        bool operator==(const Tile&) const = default;
    };

    static constexpr double tileSpacing = 8;
    static constexpr double meterMinimumWidth = 6;
    static constexpr double coreBarHeightMax = 11;
    static constexpr double sparklineHeight = 24;
    // Above this share the disk counts as nearly full.
    static constexpr double storageFullFraction = 0.9;

    using QObject::QObject;
    double tileSpacingValue() const { return tileSpacing; }

    static Tile cpuTile(const SystemSnapshot& snapshot);
    static Tile gpuTile(const SystemSnapshot& snapshot);
    static Tile ramTile(const SystemSnapshot& snapshot);
    static Tile ssdTile(const SystemSnapshot& snapshot);

    // "OK", "HIGH", "CRIT" and their colour, which the memory meter takes too.
    static QString pressureText(MemoryStats::Pressure pressure);
    static QColor pressureColor(MemoryStats::Pressure pressure);
    static QColor storageColor(double fraction);

    // "Swap 1.5 GB"; "" when none is in use or memory is unknown.
    static QString swapText(const std::optional<MemoryStats>& memory);
    // The footer has something to show.
    static bool showsFooter(bool showsNetwork, bool showsBattery,
                            const std::optional<MemoryStats>& memory);
    static QString batterySymbol(const BatteryStatus& battery);
    // "80%", or "80% · 2h 5m" with an estimate.
    static QString batteryText(const BatteryStatus& battery);

    // The graph's points in a `size` canvas: the newest value at the right edge, one step per
    // slot of `capacity`; none for fewer than two values.
    static std::vector<QPointF> sparklinePoints(const std::vector<double>& values, int capacity,
                                                QSizeF size);
    // The meter's fill on a `track` wide track: never narrower than a capsule's end.
    // Each of `count` tiles sharing a row `width` wide.
    Q_INVOKABLE static double tileWidth(double width, int count);
    Q_INVOKABLE static double meterWidth(double track, double fraction);
    Q_INVOKABLE static double coreBarHeight(double load);
    Q_INVOKABLE static double coreBarOpacity(double load);
    // The tiles' titles: small bold capitals spaced apart.
    Q_INVOKABLE static QFont titleFont();
};

} // namespace orlet
