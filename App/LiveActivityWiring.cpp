/*
 * Hooks the callbacks of whichever services are present to the notch coordinator, between start
 * and stop. Change callbacks ask the coordinator to re-rank its live activity, keep-awake toggles
 * also pop up a transient, and the pinned-CPU setting triggers a refresh. rankingInputs reads the
 * services' current state for the ranking, and liveActivityChosen feeds the choice back so the
 * system monitor keeps sampling while the CPU wing shows. started_ makes start and stop each run
 * once per cycle, and the destructor calls stop.
 */
#include "App/LiveActivityWiring.h"

#include "Activity/ActivityCenter.h"
#include "Media/NowPlayingService.h"
#include "Notch/NotchCoordinator.h"
#include "Platform/StatFormat.h"
#include "Settings/AppSettings.h"
#include "System/SystemMonitor.h"
#include "Today/FocusTimer.h"

#include <algorithm>
#include <cmath>

namespace orlet {

LiveActivityWiring::LiveActivityWiring(Environment environment) : env_(std::move(environment)) {}

LiveActivityWiring::~LiveActivityWiring() {
    stop();
}

void LiveActivityWiring::start(NotchCoordinator& coordinator) {
    // A repeated start returns here without touching any service.
    if (started_) {
        return;
    }
    started_ = true;
    NotchCoordinator* notch = &coordinator;
    if (NowPlayingService* nowPlaying = env_.nowPlaying) {
        nowPlaying->onChange = [notch](const std::optional<NowPlayingInfo>& info,
                                       bool trackChanged) {
            // Attention is asked for only when the track changed and the new one is playing. A
            // pause or an unchanged track just re-ranks.
            notch->refreshLiveActivity(trackChanged && info && info->isPlaying);
        };
        nowPlaying->start();
    }
    if (env_.startHUD) {
        env_.startHUD();
    }
    if (FocusTimer* timer = env_.focusTimer) {
        timer->onChange = [notch] { notch->refreshLiveActivity(false); };
        timer->showTransient = [notch](const TransientActivity& activity) {
            notch->showTransient(activity);
        };
    }
    // Empty start functions are skipped. The others run on each start, in this order.
    for (const auto& startService :
         {env_.startCalendar, env_.startWeatherAlerts, env_.startClipboard}) {
        if (startService) {
            startService();
        }
    }
    if (KeepAwake* awake = env_.keepAwake) {
        // Captures this for awakeShortLabel, which reads the environment's clock for the time
        // left.
        awake->onChange = [this, notch, awake](bool isOn) {
            notch->refreshLiveActivity(false);
            const std::optional<KeepAwake::Mode>& mode = awake->mode();
            // Off gives "Sleep OK". On with a mode gives that mode's short label, and on without a
            // mode gives "Awake".
            const QString text = !isOn  ? QStringLiteral("Sleep OK")
                                 : mode ? awakeShortLabel(*mode)
                                        : QStringLiteral("Awake");
            notch->showTransient(TransientActivity::alert(
                isOn ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("moon.zzz.fill"),
                text, TransientActivity::Severity::warning));
        };
    }
    if (ActivityCenter* center = env_.activityCenter) {
        center->onChange = [notch](bool attention) { notch->refreshLiveActivity(attention); };
        center->start();
    }
    // Whoever pins the CPU figure, the wings follow.
    if (env_.settings) {
        // With notch as the context object, the connection drops if the coordinator is destroyed
        // first.
        pinCPU_ = QObject::connect(env_.settings, &AppSettings::pinCPUChanged, notch,
                                   [notch] { notch->refreshLiveActivity(false); });
    }
}

void LiveActivityWiring::stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    // The services outlive the coordinator: nothing of theirs may call back into it.
    QObject::disconnect(pinCPU_);
    if (env_.focusTimer) {
        env_.focusTimer->onChange = nullptr;
        env_.focusTimer->showTransient = nullptr;
    }
    if (env_.keepAwake) {
        env_.keepAwake->onChange = nullptr;
    }
    if (env_.nowPlaying) {
        env_.nowPlaying->stop();
        env_.nowPlaying->onChange = nullptr;
    }
    if (env_.activityCenter) {
        env_.activityCenter->stop();
        env_.activityCenter->onChange = nullptr;
    }
    if (env_.systemMonitor) {
        // Drops any sampling demand the CPU wing had pinned, so the monitor is not left sampling
        // for a wing that is no longer shown.
        env_.systemMonitor->setPinnedDemand(false);
    }
}

LiveActivityRanking::Inputs LiveActivityWiring::rankingInputs() const {
    LiveActivityRanking::Inputs inputs;
    if (env_.activityCenter) {
        const std::optional<ActivityItem> featured = env_.activityCenter->featured();
        inputs.agentFeatured = featured.has_value();
        inputs.agentWaiting = featured && featured->state == ActivityState::waiting;
    }
    // Each input stays false when its service is absent from the environment.
    inputs.timerActive = env_.focusTimer && !env_.focusTimer->isIdle();
    inputs.mediaPlaying =
        env_.nowPlaying && env_.nowPlaying->info() && env_.nowPlaying->info()->isPlaying;
    inputs.keepAwake = env_.keepAwake && env_.keepAwake->isActive();
    inputs.pinCPU = env_.settings && env_.settings->pinCPU();
    return inputs;
}

void LiveActivityWiring::liveActivityChosen(std::optional<LiveActivity> live) {
    if (env_.systemMonitor) {
        // Demand holds only while the CPU wing is the chosen one. A nullopt choice releases it.
        env_.systemMonitor->setPinnedDemand(live == LiveActivity::cpu);
    }
}

QString LiveActivityWiring::awakeShortLabel(const KeepAwake::Mode& mode) const {
    switch (mode.kind) {
    case KeepAwake::Mode::Case::until: {
        // Minutes left are clamped at zero and rounded. For example, 3899 s is 64.98 minutes,
        // which gives 65; an end already in the past gives 0.
        const double seconds = std::chrono::duration<double>(mode.end - env_.clock.date()).count();
        const int minutes = static_cast<int>(std::lround(std::max(seconds, 0.0) / 60));
        return QStringLiteral("Awake ") + StatFormat::duration(minutes);
    }
    case KeepAwake::Mode::Case::whileRunning:
        return QStringLiteral("Awake");
    case KeepAwake::Mode::Case::indefinite:
        return QStringLiteral("Awake \u221E");
    }
    // Reached only for a kind that matches no case.
    return QStringLiteral("Awake");
}

} // namespace orlet
