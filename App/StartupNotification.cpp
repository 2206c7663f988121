/*
 * Holds one pending startup-notification id for a start that was handed over, and ends that
 * start's launcher feedback on X11. setPending stores the id. complete puts it on a shown window
 * as _NET_STARTUP_ID, broadcasts the remove message and asks for activation, while finish only
 * broadcasts. Both clear the pending id first, so each id is used at most once. Off X11, or
 * without a QGuiApplication, nothing is sent.
 */
#include "App/StartupNotification.h"

#include "Platform/Log.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstring>

namespace orlet {

namespace {

// A function-local static: one id shared by every caller and built on first use.
QByteArray& pendingId() {
    static QByteArray id;
    return id;
}

// The startup-notification protocol: the message goes to the root window in 20-byte pieces,
// the first typed _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, ending with a NUL.
void broadcast(Display* display, Window from, const QByteArray& message) {
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const QByteArray bytes = message + '\0';
    // Example: a 25-byte message plus its NUL is 26 bytes, sent as two events of 20 and 6 bytes;
    // the rest of the second event's data stays zero because the XEvent is zero-initialised.
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = from;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, bytes.constData() + offset,
                    static_cast<std::size_t>(qMin<qsizetype>(20, bytes.size() - offset)));
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
}

} // namespace

void StartupNotification::setPending(const QByteArray& id) {
    pendingId() = id;
}

QByteArray StartupNotification::pending() {
    return pendingId();
}

// Example: the id a"b gives remove: ID="a\"b", so a quote inside the id cannot end the value
// early.
QByteArray StartupNotification::removeMessage(const QByteArray& id) {
    QByteArray quoted;
    for (const char c : id) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return "remove: ID=\"" + quoted + '"';
}

namespace {

Display* x11Display() {
    // Null without an application object or when the platform is not X11, which makes both callers
    // send nothing.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->display() : nullptr;
}

} // namespace

void StartupNotification::finish() {
    const QByteArray id = pendingId();
    // Cleared even when nothing can be sent, so a later window does not pick up this id.
    pendingId().clear();
    if (Display* display = x11Display(); display != nullptr && !id.isEmpty()) {
        broadcast(display, DefaultRootWindow(display), removeMessage(id));
        XFlush(display);
    }
}

void StartupNotification::complete(QWidget& window) {
    const QByteArray id = pendingId();
    if (id.isEmpty()) {
        return;
    }
    pendingId().clear();
    Display* display = x11Display();
    if (display == nullptr) {
        return;
    }
    // winId creates the native window if it does not exist yet, so the property below has a window
    // to land on.
    const Window handle = static_cast<Window>(window.winId());
    // The window manager weighs the activation against the time in the id.
    XChangeProperty(display, handle, XInternAtom(display, "_NET_STARTUP_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.constData()),
                    static_cast<int>(id.size()));
    broadcast(display, handle, removeMessage(id));
    XFlush(display);
    qCDebug(logApp()) << "Start" << id << "complete";
    if (QWindow* handleWindow = window.windowHandle()) {
        handleWindow->requestActivate();
    }
}

} // namespace orlet
