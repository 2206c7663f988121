/*
 * Fills in a session D-Bus address when the environment has none: fallback() builds a unix socket
 * path under the runtime folder, or under /run/user/<uid> when that is unset, and apply() writes
 * it into the environment only when the variable was empty.
 */
#include "App/SessionBusAddress.h"

#include <QtGlobal>
#include <unistd.h>

namespace orlet {
namespace {

// A D-Bus address value: bytes outside this set are written as %XX.
QByteArray escaped(const QByteArray& value) {
    QByteArray text;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || QByteArray("-_/.\\*").contains(c)) {
            text.append(c);
        } else {
            // Hex comes out lowercase and is padded to two digits, so a space (0x20) becomes %20
            // and a newline (0x0a) %0a.
            text.append('%').append(QByteArray::number(byte, 16).rightJustified(2, '0'));
        }
    }
    return text;
}

} // namespace

std::optional<QByteArray> SessionBusAddress::fallback(const QByteArray& given,
                                                      const QByteArray& runtimeFolder, uid_t uid) {
    // Any non-empty address is kept as it stands; nullopt tells apply() to leave the environment
    // alone.
    if (!given.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray folder =
        runtimeFolder.isEmpty() ? "/run/user/" + QByteArray::number(uid) : runtimeFolder;
    return "unix:path=" + escaped(folder + "/bus");
}

void SessionBusAddress::apply() {
    if (const std::optional<QByteArray> address =
            fallback(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"), ::getuid())) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
    }
}

} // namespace orlet
