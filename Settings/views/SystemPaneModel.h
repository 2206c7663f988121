#pragma once

#include "Settings/AppSettings.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace orlet {

// What the System pane shows and writes: which statistics the System tab shows, how often it
// samples, and whether the CPU stays on the closed notch.
class SystemPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QStringList hiddenStats READ hiddenStats NOTIFY statsChanged) ///< raw names
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY intervalChanged) ///< into intervals(); -1 for a stored value not offered
    Q_PROPERTY(bool pinCPU READ pinCPU WRITE setPinCPU NOTIFY pinCPUChanged)
    // clang-format on

public:
    struct Interval {
        double seconds;
        const char* title;
    };

    struct Environment {
        AppSettings& settings;
        // The notch ranks its live activities again.
        std::function<void()> refreshLiveActivity;
    };

    explicit SystemPaneModel(Environment environment, QObject* parent = nullptr);

    static const std::array<Interval, 3>& intervals();
    // "CPU", "GPU", "Memory", "Storage", "Network", "Battery".
    static QString title(AppSettings::Stat stat);

    bool isShown(AppSettings::Stat stat) const { return env_.settings.isShown(stat); }
    void setShown(AppSettings::Stat stat, bool shown);
    QStringList hiddenStats() const { return env_.settings.hiddenStatNames(); }
    int intervalIndex() const;
    // Out-of-range indexes are ignored.
    void setIntervalIndex(int index);
    bool pinCPU() const { return env_.settings.pinCPU(); }
    void setPinCPU(bool pinned);

signals:
    void statsChanged();
    void intervalChanged();
    void pinCPUChanged();

private:
    Environment env_;
};

} // namespace orlet
