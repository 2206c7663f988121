#pragma once

#include "Notch/NotchWindowController.h"
#include "Notch/PointerSource.h"
#include "Notch/ScreenSource.h"
#include "Platform/Clock.h"
#include "Platform/LiveActivity.h"

#include <QObject>
#include <QUrl>
#include <chrono>
#include <map>
#include <memory>

namespace orlet {

class DefaultsStore;
class NotchPreferences;
class NotchServices;
class URLCommandTargets;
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
    struct Environment {
        Clock& clock;
        const NotchPreferences& preferences;
        DefaultsStore& defaults;
        ScreenSource& screens;
        PointerSource& pointer;
        NotchWindowController::SurfaceFactory makeSurface;
        std::function<bool()> lyricsShowOnNotch;
        std::function<double()> openBottomRadius;
        std::function<bool(const QString& desktopId)> hasIcon;
        // The services behind the wings; nullptr: only the demo claims them.
        NotchServices* services = nullptr;
        // What the "orlet:" commands reach beyond the notch; nullptr: nothing.
        URLCommandTargets* commandTargets = nullptr;
    };

    // Where the pointer is not seen leaving, an open notch closes once no movement was seen for
    // this long and the pointer is not over it.
    static constexpr std::chrono::milliseconds idleClose{1500};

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
    NotchViewModel::Environment modelEnvironment() const;
    // Where leaving goes unseen: looks again at an open notch once the pointer was idle long
    // enough.
    void watchIdleOpenNotch();
    void closeIdleNotches();

    Environment env_;
    bool showOnAllDisplays_;
    bool demoLiveActivity_ = false;
    int settingsRequests_ = 0;
    bool started_ = false;
    std::optional<LiveActivity> announced_; ///< the winner last logged
    std::unique_ptr<URLCommands> urlCommands_;
    std::map<std::uint32_t, std::unique_ptr<NotchWindowController>> controllers_;
    Clock::TimePoint lastMotion_{};
    DelayedJob idleCheck_;
};

} // namespace orlet
