#pragma once

#include "Notch/ScreenSource.h"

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
    WaylandConnection& connection_;
};

} // namespace orlet
