/*
 * Shows the welcome dialog, on first run or on demand, and keeps its page state while the process
 * lives. The window holds one WelcomeModel, made from the defaults store and the settings
 * callback, and builds the WelcomeView against it on the first show(), then reuses it. HUD signals
 * redraw the view, and keyGrab() turns the HUD's two flags into the model's media-key state for
 * the permissions page.
 */
#include "Welcome/views/WelcomeWindow.h"

#include "HUD/HUDController.h"
#include "Welcome/views/WelcomeView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace orlet {

// Members start in declaration order, and env_ comes before model_, so the model reads the
// moved-in environment; swapping the two fields would hand it an unbuilt one.
WelcomeWindow::WelcomeWindow(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      model_(WelcomeModel::Environment{env_.defaults, env_.openSettings}) {}

WelcomeWindow::~WelcomeWindow() = default;

void WelcomeWindow::showIfFirstRun() {
    if (WelcomeModel::claimFirstRun(env_.defaults)) {
        show();
    }
}

void WelcomeWindow::show() {
    if (window_ == nullptr) {
        // The lambda captures this, and the view is owned through window_, so it never outlives
        // this object.
        window_ = std::make_unique<WelcomeView>(
            WelcomeView::Environment{model_, [this] { return keyGrab(); }});
        if (env_.hud != nullptr) {
            WelcomeView* view = window_.get();
            // The view is the connection context, so these connections end when the view is
            // destroyed.
            connect(env_.hud, &HUDController::isReplacingSystemHUDChanged, view,
                    &WelcomeView::refresh);
            connect(env_.hud, &HUDController::isTrustedChanged, view, &WelcomeView::refresh);
        }
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // This runs only on the first build, so a later show() keeps the position the window
            // was left at.
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    // Redrawing before showing picks up model and HUD changes made while the window was hidden.
    window_->refresh();
    window_->show();
    // A window shown again later, with no new start-up id, still comes to the front.
    window_->raise();
    window_->activateWindow();
    if (QWindow* handle = window_->windowHandle()) {
        handle->requestActivate();
    }
}

std::optional<WelcomeModel::KeyGrab> WelcomeWindow::keyGrab() const {
    // Without a HUD, the state is none, and the media keys row shows no state.
    if (env_.hud == nullptr) {
        return std::nullopt;
    }
    return WelcomeModel::keyGrab(env_.hud->isReplacingSystemHUD(), env_.hud->isTrusted());
}

} // namespace orlet
