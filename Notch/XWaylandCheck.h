#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace orlet {

// Whether the X server the notch runs on is Xwayland inside a Wayland compositor. There the
// compositor may ignore a window's input shape and reports pointer motion only over X windows,
// so the notch window must stay as small as what it draws and cannot count on seeing the
// pointer leave.
class XWaylandCheck {
public:
    struct Result {
        bool xwayland = false;
        std::optional<QString> problem; ///< an override that could not be read, for the log

        bool operator==(const Result&) const = default;
    };

    // `override` is ORLET_XWAYLAND ("1" or "0", empty when unset); otherwise the server's own
    // word: its XWAYLAND extension, or RandR outputs named "XWAYLAND<n>".
    static Result decide(const QByteArray& override, bool hasExtension,
                         const QStringList& outputNames);
};

} // namespace orlet
