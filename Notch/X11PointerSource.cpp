/*
 * Feeds a PointerSource from an X11Display: start() forwards the display's pointerMoved signal to
 * onMove until stop(), and positions come from Qt's cursor mapped into notch coordinates against
 * the primary screen.
 */
#include "Notch/X11PointerSource.h"

#include "Notch/ScreenCoordinates.h"
#include "Notch/X11Display.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace orlet {

X11PointerSource::X11PointerSource(X11Display* display, QObject* parent)
    : QObject(parent), display_(display) {}

Point X11PointerSource::position() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, an empty rectangle is the mapping's reference.
    const QRect geometry = primary != nullptr ? primary->geometry() : QRect();
    return ScreenCoordinates(geometry).toNotch(QPointF(QCursor::pos()));
}

bool X11PointerSource::start() {
    if (display_ == nullptr || !display_->selectRawMotion()) {
        return false;
    }
    connection_ = connect(display_, &X11Display::pointerMoved, this, [this] {
        if (onMove) {
            onMove();
        }
    });
    return true;
}

bool X11PointerSource::seesLeaving() const {
    return display_ == nullptr || !display_->isXWayland();
}

std::optional<Point> X11PointerSource::seenPosition() const {
    // On rootless Xwayland, a pointer outside every X window is over a native one, so no position
    // is given.
    if (display_ != nullptr && display_->isXWayland() && !display_->pointerOverWindow()) {
        return std::nullopt;
    }
    return position();
}

void X11PointerSource::stop() {
    disconnect(connection_);
}

} // namespace orlet
