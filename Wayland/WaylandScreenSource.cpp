/*
 * Turns the connection's outputs into the notch's display list, rebuilt on each call to
 * displays(), and calls changeSoon whenever the connection signals outputsChanged. Each output is
 * keyed by its name and model, and that key is what ties a display id back to its wl_output in
 * outputOf().
 */
#include "Wayland/WaylandScreenSource.h"

#include "Notch/ScreenCoordinates.h"
#include "Wayland/WaylandConnection.h"

#include <QMetaObject>
#include <QRect>

namespace orlet {
namespace {

QString keyOf(const WaylandConnection::Output& output) {
    return output.name + QLatin1Char('/') + output.model;
}

QRect geometryOf(const WaylandConnection::Output& output) {
    return {QPoint(output.x, output.y), output.logicalSize()};
}

} // namespace

WaylandScreenSource::WaylandScreenSource(WaylandConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {
    connect(&connection_, &WaylandConnection::outputsChanged, this, [this] { changeSoon(this); });
}

std::vector<DisplayInfo> WaylandScreenSource::displays() const {
    std::vector<const WaylandConnection::Output*> shown;
    for (const auto& output : connection_.outputs()) {
        // Outputs whose description has not arrived yet, or whose logical size is empty, are left
        // out of the list.
        if (output->described && !output->logicalSize().isEmpty()) {
            shown.push_back(output.get());
        }
    }
    std::vector<DisplayInfo> result;
    if (shown.empty()) {
        return result;
    }
    const WaylandConnection::Output* primary = shown.front();
    for (const auto* output : shown) {
        if (output->x == 0 && output->y == 0) {
            primary = output;
            break;
        }
    }
    // Every frame, the primary's included, is converted relative to the primary output's geometry.
    const ScreenCoordinates coordinates(geometryOf(*primary));
    for (const auto* output : shown) {
        DisplayInfo display;
        display.id = idFor(keyOf(*output));
        display.measurements.frame = coordinates.toNotch(QRectF(geometryOf(*output)));
        // Panels and bars are the compositor's business: it reports no work area.
        display.measurements.visibleFrame = display.measurements.frame;
        display.isMain = output == primary;
        result.push_back(display);
    }
    return result;
}

wl_output* WaylandScreenSource::outputOf(std::uint32_t id) const {
    for (const auto& output : connection_.outputs()) {
        // Matches the id against each current output's key; when no output matches, the result is
        // null.
        if (knownId(keyOf(*output)) == id) {
            return output->output;
        }
    }
    return nullptr;
}

} // namespace orlet
