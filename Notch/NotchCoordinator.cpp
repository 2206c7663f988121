#include "Notch/NotchCoordinator.h"

#include "Activity/ActivityCenter.h"
#include "Media/NowPlayingService.h"
#include "Notch/URLCommands.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Settings/AppSettings.h"
#include "Settings/Appearance.h"
#include "System/StatFormat.h"
#include "System/SystemMonitor.h"
#include "Today/FocusTimer.h"

#include <algorithm>
#include <cmath>

namespace orlet {

namespace {

QLatin1String liveName(std::optional<LiveActivity> live) {
    const std::string_view raw = live ? name(*live) : std::string_view("none");
    return QLatin1String(raw.data(), static_cast<qsizetype>(raw.size()));
}

} // namespace

NotchCoordinator::NotchCoordinator(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      showOnAllDisplays_(
          env_.defaults.boolValue(QStringLiteral("showOnAllDisplays")).value_or(true)) {}

NotchCoordinator::~NotchCoordinator() {
    stop();
}

void NotchCoordinator::start() {
    if (started_) {
        return;
    }
    started_ = true;
    rebuild();
    wireServices();
    refreshLiveActivity(false);
    env_.screens.onChange = [this] { rebuild(); };
    env_.pointer.onMove = [this] { dispatchPointer(); };
    if (!env_.pointer.start()) {
        qCWarning(logApp()) << "Cannot watch the pointer on this desktop; the notch opens only "
                               "when the pointer is over it";
    }
}

void NotchCoordinator::wireServices() {
    const Services& services = env_.services;
    if (NowPlayingService* nowPlaying = services.nowPlaying) {
        nowPlaying->onChange = [this](const std::optional<NowPlayingInfo>& info,
                                      bool trackChanged) {
            refreshLiveActivity(trackChanged && info && info->isPlaying);
        };
        nowPlaying->start();
    }
    if (services.startHUD) {
        services.startHUD();
    }
    if (FocusTimer* timer = services.focusTimer) {
        timer->onChange = [this] { refreshLiveActivity(false); };
        timer->showTransient = [this](const TransientActivity& activity) {
            showTransient(activity);
        };
    }
    for (const auto& start :
         {services.startCalendar, services.startWeatherAlerts, services.startClipboard}) {
        if (start) {
            start();
        }
    }
    if (KeepAwake* awake = services.keepAwake) {
        awake->onChange = [this, awake](bool isOn) {
            refreshLiveActivity(false);
            const std::optional<KeepAwake::Mode>& mode = awake->mode();
            const QString text = !isOn  ? QStringLiteral("Sleep OK")
                                 : mode ? awakeShortLabel(*mode)
                                        : QStringLiteral("Awake");
            showTransient(TransientActivity::alert(isOn ? QStringLiteral("cup.and.saucer.fill")
                                                        : QStringLiteral("moon.zzz.fill"),
                                                   text, TransientActivity::Severity::warning));
        };
    }
    if (ActivityCenter* center = services.activityCenter) {
        center->onChange = [this](bool attention) { refreshLiveActivity(attention); };
        center->start();
    }
}

void NotchCoordinator::stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    env_.pointer.stop();
    env_.pointer.onMove = nullptr;
    env_.screens.onChange = nullptr;
    controllers_.clear();
    const Services& services = env_.services;
    // The services outlive the coordinator: nothing of theirs may call back into it.
    if (services.focusTimer) {
        services.focusTimer->onChange = nullptr;
        services.focusTimer->showTransient = nullptr;
    }
    if (services.keepAwake) {
        services.keepAwake->onChange = nullptr;
    }
    if (services.nowPlaying) {
        services.nowPlaying->stop();
        services.nowPlaying->onChange = nullptr;
    }
    if (services.activityCenter) {
        services.activityCenter->stop();
        services.activityCenter->onChange = nullptr;
    }
    if (services.systemMonitor) {
        services.systemMonitor->setPinnedDemand(false);
    }
}

void NotchCoordinator::showTransient(const TransientActivity& activity) {
    if (const TransientActivity::App* app = activity.asApp()) {
        qCDebug(logApp()).noquote() << "Pop-up from" << app->appID << ":" << app->text;
    } else if (const TransientActivity::Alert* alert = activity.asAlert()) {
        qCDebug(logApp()).noquote()
            << QStringLiteral("Pop-up alert %1: %2").arg(alert->symbol, alert->text);
    }
    for (auto& [id, controller] : controllers_) {
        controller->model().show(activity);
    }
}

void NotchCoordinator::openSettings() {
    ++settingsRequests_;
    emit settingsRequestsChanged();
}

NotchWindowController* NotchCoordinator::primaryController() {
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
    const Services& services = env_.services;
    if (!services.keepAwake || !services.focusTimer) {
        return;
    }
    if (!urlCommands_) {
        urlCommands_ = std::make_unique<URLCommands>(URLCommands::Environment{
            env_.clock,
            env_.defaults,
            *services.keepAwake,
            *services.focusTimer,
            [this]() -> NotchViewModel* {
                NotchWindowController* primary = primaryController();
                return primary ? &primary->model() : nullptr;
            },
            [appearance = services.appearance](const QString& name) {
                if (!appearance) {
                    return false;
                }
                for (const Appearance::Preset& preset : Appearance::presets()) {
                    if (preset.name.toLower().normalized(QString::NormalizationForm_C) == name) {
                        appearance->apply(preset);
                        return true;
                    }
                }
                return false;
            },
            services.showWelcome,
            [this] { openSettings(); },
        });
    }
    urlCommands_->handle(url);
}

std::optional<LiveActivity> NotchCoordinator::currentLiveActivity() const {
    const Services& services = env_.services;
    const std::optional<ActivityItem> featured =
        services.activityCenter ? services.activityCenter->featured() : std::nullopt;
    if (featured && featured->state == ActivityState::waiting) {
        return LiveActivity::agent;
    }
    if (services.focusTimer && !services.focusTimer->isIdle()) {
        return LiveActivity::timer;
    }
    if (featured) {
        return LiveActivity::agent;
    }
    if (services.nowPlaying && services.nowPlaying->info() &&
        services.nowPlaying->info()->isPlaying) {
        return LiveActivity::nowPlaying;
    }
    if (services.keepAwake && services.keepAwake->isActive()) {
        return LiveActivity::awake;
    }
    if (env_.settings.pinCPU()) {
        return LiveActivity::cpu;
    }
    if (demoLiveActivity_) {
        return LiveActivity::demo;
    }
    return std::nullopt;
}

QString NotchCoordinator::awakeShortLabel(const KeepAwake::Mode& mode) const {
    switch (mode.kind) {
    case KeepAwake::Mode::Case::until: {
        const double seconds = std::chrono::duration<double>(mode.end - env_.clock.date()).count();
        const int minutes = static_cast<int>(std::lround(std::max(seconds, 0.0) / 60));
        return QStringLiteral("Awake ") + StatFormat::duration(minutes);
    }
    case KeepAwake::Mode::Case::whileRunning:
        return QStringLiteral("Awake");
    case KeepAwake::Mode::Case::indefinite:
        return QStringLiteral("Awake \u221E");
    }
    return QStringLiteral("Awake");
}

void NotchCoordinator::refreshLiveActivity(bool pop) {
    // After stop() nothing shows, and nothing may start sampling for a wing nobody sees.
    if (!started_) {
        return;
    }
    const std::optional<LiveActivity> live = currentLiveActivity();
    if (env_.services.systemMonitor) {
        env_.services.systemMonitor->setPinnedDemand(live == LiveActivity::cpu);
    }
    if (live != announced_) {
        announced_ = live;
        qCInfo(logApp()).noquote() << "Live activity:" << liveName(live);
    }
    bool popped = false;
    for (auto& [id, controller] : controllers_) {
        NotchViewModel& model = controller->model();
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
    if (!open) {
        dispatchPointer();
    }
}

void NotchCoordinator::setShowOnAllDisplays(bool value) {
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
        if (panel.ignoresMouseEvents() == inside) {
            panel.setIgnoresMouseEvents(!inside);
        }
    }
}

std::vector<DisplayInfo> NotchCoordinator::targetScreens() const {
    std::vector<DisplayInfo> displays = env_.screens.displays();
    if (showOnAllDisplays_ || displays.empty()) {
        return displays;
    }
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
    return {env_.clock, env_.settings, env_.lyricsShowOnNotch, env_.openBottomRadius, {}};
}

void NotchCoordinator::rebuild() {
    if (!started_) {
        return;
    }
    const std::vector<DisplayInfo> targets = targetScreens();
    std::erase_if(controllers_, [&](const auto& entry) {
        return std::none_of(targets.begin(), targets.end(),
                            [&](const DisplayInfo& d) { return d.id == entry.first; });
    });
    for (const DisplayInfo& display : targets) {
        if (const auto found = controllers_.find(display.id); found != controllers_.end()) {
            found->second->update(display);
            continue;
        }
        auto controller =
            std::make_unique<NotchWindowController>(display, modelEnvironment(), env_.makeSurface);
        controller->model().setLiveActivity(currentLiveActivity());
        controllers_.emplace(display.id, std::move(controller));
    }
}

} // namespace orlet
