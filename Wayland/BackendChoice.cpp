/*
 * Picks the notch panels' windowing backend from an optional request, whether a Wayland session
 * exists, and a lazy probe for wlr-layer-shell, and returns the choice with a sentence for the
 * log. An explicit request wins, falling back to X11 when Wayland is asked for but unavailable; an
 * unrecognised request is noted and the automatic choice runs.
 */
#include "Wayland/BackendChoice.h"

#include <QtGlobal>

namespace orlet {

BackendChoice::Result BackendChoice::choose(const std::optional<QString>& requested,
                                            bool waylandSession,
                                            const std::function<bool()>& offersLayerShell) {
    // Unset and empty both become empty; case and surrounding spaces are ignored, so " X11 "
    // matches.
    const QString asked = requested.value_or(QString()).trimmed().toLower();
    if (asked == QLatin1String("x11")) {
        return {Backend::x11, QStringLiteral("Notch panels on X11, as ORLET_BACKEND asks")};
    }
    QString note;
    if (asked == QLatin1String("wayland")) {
        if (offersLayerShell()) {
            return {Backend::wayland,
                    QStringLiteral("Notch panels on Wayland layer shell, as ORLET_BACKEND asks")};
        }
        return {Backend::x11, QStringLiteral("ORLET_BACKEND asks for Wayland, but no Wayland "
                                             "compositor with wlr-layer-shell is reachable: "
                                             "notch panels on X11")};
    }
    // The note keeps the user's own spelling, trimmed, and is prefixed to whichever automatic
    // reason follows.
    if (!asked.isEmpty()) {
        // A typo must not leave the user without a notch: the automatic choice still runs.
        note = QStringLiteral("ORLET_BACKEND=\"%1\" is neither x11 nor wayland, ignored. ")
                   .arg(requested->trimmed());
    }
    // Outside a Wayland session the compositor is never probed.
    if (!waylandSession) {
        return {Backend::x11, note + QStringLiteral("Notch panels on X11: no Wayland session")};
    }
    if (offersLayerShell()) {
        return {Backend::wayland,
                note + QStringLiteral("Notch panels on Wayland: the compositor offers "
                                      "wlr-layer-shell")};
    }
    return {Backend::x11, note + QStringLiteral("Notch panels on X11 (XWayland): the Wayland "
                                                "compositor offers no wlr-layer-shell")};
}

BackendChoice::Result
BackendChoice::fromEnvironment(const std::function<bool()>& offersLayerShell) {
    // Unset and set-but-empty are told apart here, yet an empty or blank value still ends up as no
    // request in choose.
    const std::optional<QString> requested =
        qEnvironmentVariableIsSet("ORLET_BACKEND")
            ? std::optional<QString>(qEnvironmentVariable("ORLET_BACKEND"))
            : std::nullopt;
    // An empty WAYLAND_DISPLAY counts as no Wayland session.
    return choose(requested, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), offersLayerShell);
}

} // namespace orlet
