#pragma once

#include "Awake/KeepAwake.h"
#include "Notch/NotchServices.h"
#include "Platform/Clock.h"

#include <QMetaObject>
#include <QString>
#include <functional>

namespace orlet {

class ActivityCenter;
class AppSettings;
class FocusTimer;
class NowPlayingService;
class SystemMonitor;

// Connects the services to the notch: their change callbacks re-rank the wings, keep-awake
// changes pop up, the CPU wing keeps the system monitor sampling. Services left out of the
// environment are left out of the wiring. Main thread only.
class LiveActivityWiring : public NotchServices {
public:
    struct Environment {
        Clock& clock;
        NowPlayingService* nowPlaying = nullptr;
        std::function<void()> startHUD;
        FocusTimer* focusTimer = nullptr;
        std::function<void()> startCalendar;
        std::function<void()> startWeatherAlerts;
        std::function<void()> startClipboard;
        KeepAwake* keepAwake = nullptr;
        ActivityCenter* activityCenter = nullptr;
        SystemMonitor* systemMonitor = nullptr;
        AppSettings* settings = nullptr; ///< the pinned CPU figure
    };

    explicit LiveActivityWiring(Environment environment);
    ~LiveActivityWiring() override;
    LiveActivityWiring(const LiveActivityWiring&) = delete;
    LiveActivityWiring& operator=(const LiveActivityWiring&) = delete;

    void start(NotchCoordinator& coordinator) override;
    void stop() override;
    LiveActivityRanking::Inputs rankingInputs() const override;
    void liveActivityChosen(std::optional<LiveActivity> live) override;

    // The text of the keep-awake pop-up: "Awake 1h 5m", "Awake", "Awake ∞".
    QString awakeShortLabel(const KeepAwake::Mode& mode) const;

private:
    Environment env_;
    bool started_ = false;
    QMetaObject::Connection pinCPU_;
};

} // namespace orlet
