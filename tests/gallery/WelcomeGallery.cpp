/*
 * Welcome window states. Unlike the QML states, each one renders through `render`, building a
 * throwaway defaults store, model and widget view, then grabbing the view as an image.
 */
#include "Gallery.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"
#include "Welcome/WelcomeModel.h"
#include "Welcome/views/WelcomeView.h"

namespace orlet::gallery {

namespace {

// The welcome window on `page`, with the media keys in `grab`.
QImage welcome(int page, std::optional<WelcomeModel::KeyGrab> grab) {
    // The directory, clock, store, model and view are all locals of one call, so each render
    // starts from a fresh `d.json` path in a new directory.
    test::TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore defaults(QString::fromStdString((directory.path() / "d.json").string()), clock);
    WelcomeModel model({defaults, {}});
    // The page is reached by calling forward `page` times from the model's starting page, e.g.
    // twice for a page value of 2.
    for (int i = 0; i < page; ++i) {
        model.forward();
    }
    WelcomeView view({model, [grab] { return grab; }});
    view.refresh();
    view.show();
    return view.grab().toImage();
}

State state(const char* name, int page, std::optional<WelcomeModel::KeyGrab> grab = {}) {
    State state{QStringLiteral("welcome"),
                QString::fromUtf8(name),
                QSizeF(WelcomeModel::width, WelcomeModel::height),
                {},
                {}};
    state.render = [page, grab] { return welcome(page, grab); };
    return state;
}

} // namespace

std::vector<State> welcomeStates() {
    return {
        state("intro", WelcomeModel::introPage),
        state("permissions-keys-taken", WelcomeModel::permissionsPage,
              WelcomeModel::KeyGrab::taken),
        state("permissions-keys-held", WelcomeModel::permissionsPage,
              WelcomeModel::KeyGrab::heldByDesktop),
        state("finish", WelcomeModel::finishPage),
    };
}

} // namespace orlet::gallery
