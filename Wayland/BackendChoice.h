#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orlet {

// Which windowing system the notch panels live on: native layer-shell surfaces where the
// Wayland compositor offers them, X11 (XWayland on GNOME) everywhere else.
class BackendChoice {
public:
    enum class Backend { x11, wayland };

    struct Result {
        Backend backend = Backend::x11;
        QString why; ///< the log line that tells the choice
        bool operator==(const Result&) const = default;
    };

    // `requested` is ORLET_BACKEND ("x11", "wayland" or unset), `waylandSession` whether
    // WAYLAND_DISPLAY is set. `offersLayerShell` connects to the compositor: it runs only when
    // its answer matters.
    static Result choose(const std::optional<QString>& requested, bool waylandSession,
                         const std::function<bool()>& offersLayerShell);
    // The same from the process environment.
    static Result fromEnvironment(const std::function<bool()>& offersLayerShell);
};

} // namespace orlet
