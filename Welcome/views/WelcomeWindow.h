#pragma once

#include "Welcome/WelcomeModel.h"

#include <QObject>
#include <functional>
#include <memory>

namespace orlet {

class DefaultsStore;
class HUDController;
class WelcomeView;

// The one welcome window of the process: built on its first show and kept until the end, so a
// later show() finds it on the page it was left on.
class WelcomeWindow : public QObject {
    Q_OBJECT

public:
    struct Environment {
        DefaultsStore& defaults;
        // Its grab state fills the media keys row; none leaves the row without one.
        HUDController* hud = nullptr;
        // Brings up the settings window on the pane stored under "settings.pane".
        std::function<void()> openSettings;
    };

    explicit WelcomeWindow(Environment environment, QObject* parent = nullptr);
    ~WelcomeWindow() override;

    // Shows the window unless "welcome.shown" is true; writes true there first.
    void showIfFirstRun();
    // Shows the window, building it if needed, raises it and asks for the focus.
    void show();

    // None until the first show.
    WelcomeView* window() const { return window_.get(); }
    const WelcomeModel& model() const { return model_; }

private:
    std::optional<WelcomeModel::KeyGrab> keyGrab() const;

    Environment env_;
    WelcomeModel model_;
    std::unique_ptr<WelcomeView> window_;
};

} // namespace orlet
