#pragma once

#include "Awake/KeepAwake.h"
#include "Notch/NotchWindowController.h"
#include "Notch/PointerSource.h"
#include "Notch/ScreenSource.h"

#include <QObject>
#include <QUrl>
#include <map>
#include <memory>

namespace orlet {

class ActivityCenter;
class AppSettings;
class Appearance;
class DefaultsStore;
class FocusTimer;
class NowPlayingService;
class SystemMonitor;
class URLCommands;

// Owns the notch surface: one controller per target display, rebuilt when displays change;
// every pointer movement reaches every notch; transients fan out to all of them.
class NotchCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showOnAllDisplays READ showOnAllDisplays WRITE setShowOnAllDisplays NOTIFY
                   showOnAllDisplaysChanged) ///< stored under "showOnAllDisplays", default true
    Q_PROPERTY(bool demoLiveActivity READ demoLiveActivity WRITE setDemoLiveActivity NOTIFY
                   demoLiveActivityChanged) ///< not stored
    Q_PROPERTY(int settingsRequests READ settingsRequests NOTIFY settingsRequestsChanged)

public:
    // The services behind the notch. The ones whose state ranks the live activity are reached
    // directly; the others are only started. Absent ones are left out of the wiring.
    struct Services {
        NowPlayingService* nowPlaying = nullptr;
        std::function<void()> startHUD;
        FocusTimer* focusTimer = nullptr;
        std::function<void()> startCalendar;
        std::function<void()> startWeatherAlerts;
        std::function<void()> startClipboard;
        KeepAwake* keepAwake = nullptr;
        ActivityCenter* activityCenter = nullptr;
        SystemMonitor* systemMonitor = nullptr;
        // What the "orlet:" commands reach besides the notch.
        Appearance* appearance = nullptr;
        std::function<void()> showWelcome;
    };

    struct Environment {
        Clock& clock;
        AppSettings& settings;
        DefaultsStore& defaults;
        ScreenSource& screens;
        PointerSource& pointer;
        NotchWindowController::SurfaceFactory makeSurface;
        std::function<bool()> lyricsShowOnNotch;
        std::function<double()> openBottomRadius;
        Services services;
    };

    explicit NotchCoordinator(Environment environment, QObject* parent = nullptr);
    ~NotchCoordinator() override;

    void start();
    void stop();

    void showTransient(const TransientActivity& activity);
    Q_INVOKABLE void openSettings();
    NotchWindowController* primaryController();
    void handle(const QUrl& url);
    // Ranks the services' states and hands the winner to every notch; `pop` makes the closed
    // ones grow briefly even when the winner stays.
    void refreshLiveActivity(bool pop);
    std::optional<LiveActivity> currentLiveActivity() const;
    // The text of the keep-awake pop-up: "Awake 1h 5m", "Awake", "Awake ∞".
    QString awakeShortLabel(const KeepAwake::Mode& mode) const;
    // Something the notches' shape reads outside their models changed (lyrics, corners).
    void refreshShapes();
    // A menu of the application started or stopped tracking.
    void setMenuOpen(bool open);

    bool showOnAllDisplays() const { return showOnAllDisplays_; }
    void setShowOnAllDisplays(bool value);
    bool demoLiveActivity() const { return demoLiveActivity_; }
    void setDemoLiveActivity(bool value);
    int settingsRequests() const { return settingsRequests_; }

    const std::map<std::uint32_t, std::unique_ptr<NotchWindowController>>& controllers() const {
        return controllers_;
    }

    // For every pointer movement: allocation-free.
    void dispatchPointer();

signals:
    void showOnAllDisplaysChanged();
    void demoLiveActivityChanged();
    void settingsRequestsChanged();

private:
    std::vector<DisplayInfo> targetScreens() const;
    void rebuild();
    void wireServices();
    NotchViewModel::Environment modelEnvironment() const;

    Environment env_;
    bool showOnAllDisplays_;
    bool demoLiveActivity_ = false;
    int settingsRequests_ = 0;
    bool started_ = false;
    std::optional<LiveActivity> announced_; ///< the winner last logged
    std::unique_ptr<URLCommands> urlCommands_;
    std::map<std::uint32_t, std::unique_ptr<NotchWindowController>> controllers_;
};

} // namespace orlet
