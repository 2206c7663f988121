#pragma once

#include <QByteArray>

class QWidget;

namespace orlet {

// The launcher's startup notification on X11, for a start handed over to the running copy: the
// window shown for that start carries the start's id, which ends the launcher's busy feedback
// and lets a window manager with focus-stealing prevention bring the window to the front.
class StartupNotification {
public:
    // The id of the start being handled; the next window brought to the front takes it.
    static void setPending(const QByteArray& id);
    static QByteArray pending();
    // Gives `window` (shown) the pending id, says the start is complete, and asks for the
    // focus again with it. Nothing without a pending id or off X11.
    static void complete(QWidget& window);
    // Ends the pending start's feedback where it showed no window (an "expand" URL).
    static void finish();
    // The message that ends a start's feedback: `remove: ID="<id>"` with quotes and backslashes
    // escaped.
    static QByteArray removeMessage(const QByteArray& id);
};

} // namespace orlet
