/*
 * Keeps its own Xlib connection to the X server Qt uses, for raw pointer motion, key events,
 * compositor selection ownership and window input shapes. The constructor asks XFixes for notices
 * on the compositing manager's selection and hands the connection's socket to a QSocketNotifier;
 * readEvents drains Xlib's queue and turns what it finds into pointerMoved, compositorChanged and
 * keyEvent signals. Since any request with a reply can pull events into that queue without the
 * socket signalling again, each method that talks to the server ends with pickUpQueuedEvents,
 * which schedules a readEvents for them. open also decides, once, whether the server is Xwayland.
 */
#include "Notch/X11Display.h"

#include "Notch/XWaylandCheck.h"
#include "Platform/Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <string>
#include <xcb/xcb.h>

namespace orlet {

std::unique_ptr<X11Display> X11Display::open() {
    // Under any other Qt platform there is no X server to share, so no connection is made.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    // The server Qt talks to, also when it was named with -display rather than $DISPLAY.
    const char* name = nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 != nullptr && x11->display() != nullptr) {
        name = DisplayString(x11->display());
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11Display> opened(new X11Display(display));
    // Qt's screens are the server's RandR outputs.
    QStringList outputs;
    // The screen names go to XWaylandCheck::decide together with whether the server offers the
    // XWAYLAND extension.
    for (const QScreen* screen : QGuiApplication::screens()) {
        outputs.push_back(screen->name());
    }
    opened->checkXWayland(outputs);
    return opened;
}

std::unique_ptr<X11Display> X11Display::openNamed(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11Display> opened(new X11Display(display));
    // With no output names, the decision rests on the environment variable and the extension
    // alone.
    opened->checkXWayland({});
    return opened;
}

void X11Display::checkXWayland(const QStringList& outputNames) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool extension = XQueryExtension(display_, "XWAYLAND", &opcode, &event, &error);
    // ORLET_XWAYLAND is read on each check; a reported problem is logged as a warning and the
    // decided result is kept all the same.
    const XWaylandCheck::Result result =
        XWaylandCheck::decide(qgetenv("ORLET_XWAYLAND"), extension, outputNames);
    if (result.problem) {
        qCWarning(logApp()).noquote() << *result.problem;
    }
    xwayland_ = result.xwayland;
}

X11Display::X11Display(_XDisplay* display) : display_(display) {
    // Screen 0 gives "_NET_WM_CM_S0", the selection a compositing manager owns on that screen.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
    compositorSelection_ = XInternAtom(display_, name.c_str(), False);
    int errorBase = 0;
    // Without XFixes no selection notices are asked for, and compositor_ keeps the value read
    // below.
    if (XFixesQueryExtension(display_, &xfixesEventBase_, &errorBase)) {
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), compositorSelection_,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
    compositor_ = queryCompositor();
    // Sends the selection request now, before the notifier starts watching the socket.
    XFlush(display_);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Display::readEvents);
    // The owner query above is a round trip and may already have queued events the socket will not
    // announce.
    pickUpQueuedEvents();
}

X11Display::~X11Display() {
    // The notifier goes first, so it no longer watches the socket once the connection is closed.
    notifier_.reset();
    XCloseDisplay(display_);
}

bool X11Display::selectRawMotion() {
    int event = 0;
    int error = 0;
    // xinputOpcode_ is what readEvents matches GenericEvent cookies against.
    if (!XQueryExtension(display_, "XInputExtension", &xinputOpcode_, &event, &error)) {
        return false;
    }
    // 2.2: raw events reach us even while another client grabs the pointer.
    int major = 2;
    int minor = 2;
    // When the server cannot give the version asked for, no events are selected and false is
    // returned.
    if (XIQueryVersion(display_, &major, &minor) != Success) {
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    // Selected on the root window for every master device, so movement of any master pointer
    // anywhere is reported.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XFlush(display_);
    pickUpQueuedEvents();
    return true;
}

void X11Display::readEvents() {
    bool moved = false;
    bool ownerChanged = false;
    // Round trips (the owner query, other requests on this connection) can pull events into
    // Xlib's queue, where the socket no longer signals them: drain until nothing is left.
    do {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == GenericEvent && event.xcookie.extension == xinputOpcode_ &&
                event.xcookie.evtype == XI_RawMotion) {
                // Motion only sets a flag: however many raw events arrive in one drain,
                // pointerMoved is emitted once, after it.
                moved = true;
            } else if (xfixesEventBase_ >= 0 &&
                       event.type == xfixesEventBase_ + XFixesSelectionNotify) {
                ownerChanged = true;
            } else if (event.type == KeyPress || event.type == KeyRelease) {
                // Key events are passed on at once, in arrival order, with keycode, modifier
                // state, press or release and server time.
                emit keyEvent(event.xkey.keycode, event.xkey.state, event.type == KeyPress,
                              event.xkey.time);
            }
        }
        if (ownerChanged) {
            ownerChanged = false;
            // The owner is queried again rather than read from the notice, so several notices cost
            // one query and a signal fires only when the state really flips.
            const bool running = queryCompositor();
            if (running != compositor_) {
                compositor_ = running;
                emit compositorChanged(running);
            }
        }
    } while (XEventsQueued(display_, QueuedAlready) > 0);
    if (moved) {
        emit pointerMoved();
    }
}

void X11Display::setInputRegion(unsigned long window, const std::vector<QRect>& rects) {
    std::vector<XRectangle> shape;
    shape.reserve(rects.size());
    for (const QRect& rect : rects) {
        // XRectangle holds 16-bit fields, hence the casts. ShapeSet replaces the window's whole
        // input shape with these rectangles.
        shape.push_back(XRectangle{static_cast<short>(rect.x()), static_cast<short>(rect.y()),
                                   static_cast<unsigned short>(rect.width()),
                                   static_cast<unsigned short>(rect.height())});
    }
    XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, shape.data(),
                            static_cast<int>(shape.size()), ShapeSet, Unsorted);
    XFlush(display_);
    pickUpQueuedEvents();
}

void X11Display::pickUpQueuedEvents() {
    if (XEventsQueued(display_, QueuedAlready) > 0) {
        // Queued, so readEvents runs from the event loop rather than inside the caller.
        QMetaObject::invokeMethod(this, &X11Display::readEvents, Qt::QueuedConnection);
    }
}

void X11Display::flushQt() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // Sends Qt's own pending requests on its xcb connection right away.
        xcb_flush(x11->connection());
    }
}

bool X11Display::pointerOverWindow() const {
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
    // XQueryPointer reports false when the pointer is on another screen; child is the root's child
    // under the pointer, None over the bare root.
    const bool sameScreen = XQueryPointer(display_, DefaultRootWindow(display_), &root, &child,
                                          &rootX, &rootY, &x, &y, &buttons);
    return sameScreen && child != None;
}

// The selection has an owner while a compositing manager holds it.
bool X11Display::queryCompositor() const {
    return XGetSelectionOwner(display_, compositorSelection_) != None;
}

} // namespace orlet
