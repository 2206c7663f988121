#pragma once

#include "Notch/ScreenSource.h"

#include <QHash>
#include <QObject>
#include <QString>

struct wl_output;

namespace orlet {

class WaylandConnection;

// The compositor's outputs as the notch's displays. Wayland has no primary output: the one at
// the origin of the desktop plays it, else the first.
class WaylandScreenSource : public QObject, public ScreenSource {
    Q_OBJECT

public:
    explicit WaylandScreenSource(WaylandConnection& connection, QObject* parent = nullptr);

    std::vector<DisplayInfo> displays() const override;
    // The output a display of displays() stands for; nothing once it is gone.
    wl_output* outputOf(std::uint32_t id) const;

private:
    void changed();
    std::uint32_t idOf(const QString& key) const;

    WaylandConnection& connection_;
    // An output keeps its number for the life of the process, even when unplugged and back.
    mutable QHash<QString, std::uint32_t> ids_;
    bool changePosted_ = false;
};

} // namespace orlet
