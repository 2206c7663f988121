/*
 * Decides whether the server is Xwayland. An override of exactly "1" or "0", after trimming, wins
 * outright. Otherwise the extension or an output named with the XWAYLAND prefix decides, and any
 * other non-empty override is only reported as a problem.
 */
#include "Notch/XWaylandCheck.h"

#include <algorithm>

namespace orlet {

XWaylandCheck::Result XWaylandCheck::decide(const QByteArray& override, bool hasExtension,
                                            const QStringList& outputNames) {
    const QByteArray forced = override.trimmed();
    if (forced == "1") {
        return {true, std::nullopt};
    }
    if (forced == "0") {
        return {false, std::nullopt};
    }
    // Older Xwayland lacks the extension, but every one names its outputs so.
    const bool detected =
        hasExtension ||
        std::any_of(outputNames.begin(), outputNames.end(),
                    [](const QString& name) { return name.startsWith(QLatin1String("XWAYLAND")); });
    std::optional<QString> problem;
    // For example, " yes " trims to "yes": detection stands, and the message names what was found.
    if (!forced.isEmpty()) {
        problem =
            QStringLiteral("ORLET_XWAYLAND is \"%1\", not 1 or 0: ignored, the X server "
                           "looks like %2")
                .arg(QString::fromUtf8(forced),
                     detected ? QStringLiteral("Xwayland") : QStringLiteral("a plain X server"));
    }
    return {detected, problem};
}

} // namespace orlet
