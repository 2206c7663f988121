#pragma once

#include "Notch/NotchSurface.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>

namespace orlet {

class NotchContent;
class NotchViewModel;
class X11Display;

// The transparent, frameless, never-focused window that shows one notch. On X11 it is left to
// itself by the window manager (so it has no taskbar entry, sits on every workspace and above
// full-screen windows), and its input shape holds the notch body only while the pointer is
// there, so clicks reach the windows below everywhere else. Under Xwayland, where the
// compositor does not keep that shape, the window itself is only as large as what it draws.
class NotchPanel : public QQuickView, public NotchSurface {
    Q_OBJECT

public:
    // The view lives on `engine`, the application's one, and shows `content` (a plain one, with
    // empty wings, when none is given).
    NotchPanel(NotchViewModel& model, X11Display* x11, QQmlEngine& engine,
               NotchContent* content = nullptr);
    ~NotchPanel() override;

    void setFrame(const Rect& frame) override;
    void setIgnoresMouseEvents(bool ignores) override;
    bool ignoresMouseEvents() const override { return ignoresMouseEvents_; }
    void orderFront() override;
    void orderOut() override;

    // The window rectangle a body of that size covers, ears included: what takes clicks and,
    // without a compositor, what is drawn at all.
    static QRect bodyRect(Size body, bool openShape);
    // Where the model's body is headed, and where the body is drawn this frame.
    QRect targetBodyRect() const;
    QRect drawnBodyRect() const;

    // Without a compositor the window is cut to the drawn body, frame by frame.
    void setCompositorRunning(bool running);
    bool compositorRunning() const { return compositor_; }

    // Whether the window shrinks to the body with its ears (and the open notch's shadow) and
    // moves with it, the scene staying where it was on screen; otherwise it keeps the panel's
    // 648 x 224.
    void setFollowsBody(bool follows);
    bool followsBody() const { return followsBody_; }
    // The part of the panel the window covers now, panel-local.
    QRect windowRect() const { return window_; }

private:
    void applyInputRegion();
    void applyBoundingShape();
    void applyWindowRect();

    NotchViewModel& model_;
    X11Display* x11_;
    bool ignoresMouseEvents_ = true;
    bool compositor_ = true;
    bool followsBody_ = false;
    QRect frame_;               ///< the panel on screen, Qt coordinates
    QRect window_;              ///< panel-local
    QPointer<QQuickItem> body_; ///< the drawn body of the view
    QPointer<NotchContent> content_;
};

} // namespace orlet
