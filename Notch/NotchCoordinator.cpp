/*
 * Keeps one NotchWindowController per target display and drives them all from shared inputs:
 * screen changes, pointer movement, the services' ranking facts, URL commands and pop-ups. Nothing
 * takes effect before start(). start() builds the controllers, starts the services and installs
 * the screen and pointer callbacks; stop() removes them and clears the controllers, and the
 * destructor calls stop(). Where the pointer cannot be seen leaving, open notches are closed once
 * there has been no motion for idleClose. A settings request is a counter that listeners watch.
 */
#include "Notch/NotchCoordinator.h"

#include "Notch/NotchServices.h"
#include "Notch/URLCommands.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"

#include <algorithm>
#include <limits>

namespace orlet {

namespace {

// The activity's name, or "none". QLatin1String is built from the string_view's data and size, so
// no terminator is needed.
QLatin1String liveName(std::optional<LiveActivity> live) {
    const std::string_view raw = live ? name(*live) : std::string_view("none");
    return QLatin1String(raw.data(), static_cast<qsizetype>(raw.size()));
}

} // namespace

// The setting defaults to true when unset. URLCommands gets a lambda that looks up the primary
// model on each call, because rebuild() replaces controllers.
NotchCoordinator::NotchCoordinator(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      showOnAllDisplays_(
          env_.defaults.boolValue(QStringLiteral("showOnAllDisplays")).value_or(true)),
      urlCommands_(std::make_unique<URLCommands>(URLCommands::Environment{
          env_.clock,
          env_.defaults,
          env_.commandTargets,
          [this]() -> NotchViewModel* {
              NotchWindowController* primary = primaryController();
              return primary ? &primary->model() : nullptr;
          },
          [this] { openSettings(); },
      })) {}

NotchCoordinator::~NotchCoordinator() {
    stop();
}

void NotchCoordinator::start() {
    if (started_) {
        return;
    }
    // started_ is set first because rebuild() and refreshLiveActivity() return early without it.
    started_ = true;
    rebuild();
    if (env_.services) {
        env_.services->start(*this);
    }
    refreshLiveActivity(false);
    // Callbacks are installed after the first build. stop() clears them again.
    env_.screens.onChange = [this] { rebuild(); };
    env_.pointer.onMove = [this] { dispatchPointer(); };
    if (!env_.pointer.start()) {
        qCWarning(logApp()) << "Cannot watch the pointer on this desktop; the notch opens only "
                               "when the pointer is over it";
    } else if (!env_.pointer.seesLeaving()) {
        qCInfo(logApp()) << "Hover is limited on this desktop: the pointer is seen only over X11 "
                            "windows, so an open notch also closes"
                         << idleClose.count()
                         << "ms after the pointer was last seen, once it is "
                            "not over the notch";
    }
}

void NotchCoordinator::stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    // The pointer is stopped and the callbacks removed before the controllers are cleared, and the
    // idle check is cancelled before the models it inspects are gone.
    env_.pointer.stop();
    env_.pointer.onMove = nullptr;
    env_.screens.onChange = nullptr;
    idleCheck_.cancel();
    controllers_.clear();
    if (env_.services) {
        env_.services->stop();
    }
}

void NotchCoordinator::showTransient(const TransientActivity& activity) {
    if (const TransientActivity::App* app = activity.asApp()) {
        qCDebug(logApp()).noquote() << "Pop-up from" << app->appID << ":" << app->text;
    } else if (const TransientActivity::Alert* alert = activity.asAlert()) {
        qCDebug(logApp()).noquote()
            << QStringLiteral("Pop-up alert %1: %2").arg(alert->symbol, alert->text);
    }
    // Every display's notch shows the same pop-up.
    for (auto& [id, controller] : controllers_) {
        controller->model().show(activity);
    }
}

void NotchCoordinator::openSettings() {
    // A counter rather than a flag, so that repeated requests each read as a change.
    ++settingsRequests_;
    emit settingsRequestsChanged();
}

NotchWindowController* NotchCoordinator::primaryController() {
    // The primary is the display with a camera housing (topInset > 0), then the main display, then
    // the first controller in the map. A housing display that has no controller falls through to
    // the main display. With no controllers the result is null.
    const std::vector<DisplayInfo> displays = env_.screens.displays();
    const auto housing = std::find_if(displays.begin(), displays.end(), [](const DisplayInfo& d) {
        return d.measurements.topInset > 0;
    });
    if (housing != displays.end()) {
        if (const auto found = controllers_.find(housing->id); found != controllers_.end()) {
            return found->second.get();
        }
    }
    const auto main = std::find_if(displays.begin(), displays.end(),
                                   [](const DisplayInfo& d) { return d.isMain; });
    if (main != displays.end()) {
        if (const auto found = controllers_.find(main->id); found != controllers_.end()) {
            return found->second.get();
        }
    }
    return controllers_.empty() ? nullptr : controllers_.begin()->second.get();
}

void NotchCoordinator::handle(const QUrl& url) {
    qCInfo(logApp()).noquote() << "URL command" << url.toString();
    urlCommands_->handle(url);
}

std::optional<LiveActivity> NotchCoordinator::currentLiveActivity() const {
    // Without services all facts are false. The demo flag always comes from the coordinator.
    LiveActivityRanking::Inputs inputs =
        env_.services ? env_.services->rankingInputs() : LiveActivityRanking::Inputs{};
    inputs.demo = demoLiveActivity_;
    return LiveActivityRanking::winner(inputs);
}

void NotchCoordinator::refreshLiveActivity(bool pop) {
    // After stop() nothing shows, and nothing may start sampling for a wing nobody sees.
    if (!started_) {
        return;
    }
    const std::optional<LiveActivity> live = currentLiveActivity();
    if (env_.services) {
        // The services hear the choice on every refresh, changed or not. Only changes are logged.
        env_.services->liveActivityChosen(live);
    }
    if (live != announced_) {
        announced_ = live;
        qCInfo(logApp()).noquote() << "Live activity:" << liveName(live);
    }
    bool popped = false;
    for (auto& [id, controller] : controllers_) {
        NotchViewModel& model = controller->model();
        // A notch that is collapsed and gets a new, non-empty activity counts as popped. With pop
        // set, every collapsed notch pops whether or not its activity changed.
        if (model.liveActivity() != live) {
            model.setLiveActivity(live);
            popped = popped || (live && !model.isExpanded());
        }
        if (pop && !model.isExpanded()) {
            model.pop();
            popped = true;
        }
    }
    if (popped) {
        qCDebug(logApp()).noquote() << "Notch pops for" << liveName(live);
    }
}

void NotchCoordinator::refreshShapes() {
    for (auto& [id, controller] : controllers_) {
        controller->model().refreshShape();
    }
}

void NotchCoordinator::setMenuOpen(bool open) {
    for (auto& [id, controller] : controllers_) {
        controller->model().setMenuOpen(open);
    }
    // After a menu closes, the hover state and mouse pass-through are brought up to where the
    // pointer is now.
    if (!open) {
        dispatchPointer();
    }
}

void NotchCoordinator::setShowOnAllDisplays(bool value) {
    // The default is written and rebuild() runs even when the value is unchanged; the signal fires
    // only on a change.
    env_.defaults.set(QStringLiteral("showOnAllDisplays"), value);
    const bool changed = value != showOnAllDisplays_;
    showOnAllDisplays_ = value;
    if (changed) {
        emit showOnAllDisplaysChanged();
    }
    rebuild();
}

void NotchCoordinator::setDemoLiveActivity(bool value) {
    const bool changed = value != demoLiveActivity_;
    demoLiveActivity_ = value;
    if (changed) {
        emit demoLiveActivityChanged();
    }
    refreshLiveActivity(false);
}

void NotchCoordinator::dispatchPointer() {
    const Point position = env_.pointer.position();
    for (auto& [id, controller] : controllers_) {
        NotchViewModel& model = controller->model();
        model.pointerMoved(position);
        const bool inside = model.hotRect().contains(position);
        NotchSurface& panel = controller->panel();
        // Outside the hot rect the panel lets clicks through to the windows below. It is switched
        // only when its state disagrees with that.
        if (panel.ignoresMouseEvents() == inside) {
            panel.setIgnoresMouseEvents(!inside);
        }
    }
    if (!env_.pointer.seesLeaving()) {
        // One pending check at most: a movement only moves the mark it measures from.
        lastMotion_ = env_.clock.now();
        watchIdleOpenNotch();
    }
}

void NotchCoordinator::watchIdleOpenNotch() {
    // No watch is started before start(), where leaving is seen, or while a check is already
    // pending.
    if (!started_ || env_.pointer.seesLeaving() || idleCheck_.isPending()) {
        return;
    }
    const bool anyOpen = std::any_of(controllers_.begin(), controllers_.end(),
                                     [](const auto& c) { return c.second->model().isExpanded(); });
    if (anyOpen) {
        idleCheck_ = env_.clock.schedule(idleClose, [this] { closeIdleNotches(); });
    }
}

void NotchCoordinator::closeIdleNotches() {
    // idle = now − lastMotion_. When too short, the next check is set idleClose − idle from now,
    // which is exactly idleClose after the last motion.
    const Clock::Duration idle = env_.clock.now() - lastMotion_;
    if (idle < idleClose) {
        idleCheck_ = env_.clock.schedule(idleClose - idle, [this] { closeIdleNotches(); });
        return;
    }
    // Over the notch it stays open, as when the pointer rests there. Over a window the process
    // cannot see into, the pointer is nowhere near any notch.
    constexpr double nowhere = -std::numeric_limits<double>::infinity();
    // Without a seen position the point is at minus infinity, which no hot rect contains, so every
    // open notch that is not held closes.
    const Point position = env_.pointer.seenPosition().value_or(Point{nowhere, nowhere});
    for (auto& [id, controller] : controllers_) {
        NotchViewModel& model = controller->model();
        if (!model.isExpanded() || model.isMenuOpen() || model.isPinnedOpen() ||
            model.hotRect().contains(position)) {
            continue;
        }
        // Seen leaving now, and closed at once: the wait for a return is over.
        model.pointerMoved(position);
        model.collapse();
        if (!controller->panel().ignoresMouseEvents()) {
            controller->panel().setIgnoresMouseEvents(true);
        }
    }
    // A notch still open is looked at again: the pointer may yet leave unseen.
    watchIdleOpenNotch();
}

std::vector<DisplayInfo> NotchCoordinator::targetScreens() const {
    std::vector<DisplayInfo> displays = env_.screens.displays();
    if (showOnAllDisplays_ || displays.empty()) {
        return displays;
    }
    // Unary + turns the captureless lambdas into function pointers so both share one type in the
    // initializer list. The order is housing display, then main display, then the first one.
    for (auto rule : {+[](const DisplayInfo& d) { return d.measurements.topInset > 0; },
                      +[](const DisplayInfo& d) { return d.isMain; }}) {
        const auto found = std::find_if(displays.begin(), displays.end(), rule);
        if (found != displays.end()) {
            return {*found};
        }
    }
    return {displays.front()};
}

NotchViewModel::Environment NotchCoordinator::modelEnvironment() const {
    // The member between the bottom radius and hasIcon is left value-initialized.
    return {env_.clock, env_.preferences, env_.lyricsShowOnNotch, env_.openBottomRadius,
            {},         env_.hasIcon};
}

void NotchCoordinator::rebuild() {
    if (!started_) {
        return;
    }
    const std::vector<DisplayInfo> targets = targetScreens();
    // Controllers of displays that are no longer targets are erased.
    std::erase_if(controllers_, [&](const auto& entry) {
        return std::none_of(targets.begin(), targets.end(),
                            [&](const DisplayInfo& d) { return d.id == entry.first; });
    });
    for (const DisplayInfo& display : targets) {
        if (const auto found = controllers_.find(display.id); found != controllers_.end()) {
            // A display that is still a target keeps its controller, which is updated with the new
            // display info.
            found->second->update(display);
            continue;
        }
        auto controller =
            std::make_unique<NotchWindowController>(display, modelEnvironment(), env_.makeSurface);
        // A new notch starts with the current activity instead of waiting for the next refresh.
        controller->model().setLiveActivity(currentLiveActivity());
        // An open that no movement caused (a command, a click) starts the idle wait too.
        connect(&controller->model(), &NotchViewModel::phaseChanged, this, [this] {
            if (!env_.pointer.seesLeaving()) {
                lastMotion_ = env_.clock.now();
                watchIdleOpenNotch();
            }
        });
        controllers_.emplace(display.id, std::move(controller));
    }
}

} // namespace orlet
