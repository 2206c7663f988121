#pragma once

#include <QByteArray>
#include <optional>
#include <sys/types.h>

namespace orlet {

// Where the session bus is when the environment names none. libdbus and GDBus would then start
// a private bus through the X display (dbus-launch): that holds the first frame for seconds and
// gives a bus no other program of the session is on. The per-user socket is where a session
// bus lives when there is one; when it is missing, every connection fails at once and each
// service shows its state without a bus.
class SessionBusAddress {
public:
    SessionBusAddress() = delete;

    // Nothing when `given` (DBUS_SESSION_BUS_ADDRESS) names a bus; else the socket "bus" in
    // `runtimeFolder` (XDG_RUNTIME_DIR), or in /run/user/<uid> when that is empty.
    static std::optional<QByteArray> fallback(const QByteArray& given,
                                              const QByteArray& runtimeFolder, uid_t uid);

    // Sets DBUS_SESSION_BUS_ADDRESS to the fallback; before anything connects to a bus.
    static void apply();
};

} // namespace orlet
