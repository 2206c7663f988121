#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;

namespace orlet {

class ActivityCenter;
class ApprovalDialog;
class LinuxHUD;
class LiveActivityWiring;
class NotchCoordinator;
class ServiceCommandTargets;
class SettingsNotchPreferences;
class QtLocationSource;
class QtScreenSource;
class ViewEngine;
class WeatherAPI;
class WeatherService;
class X11Display;
class X11PointerSource;

// Starts and stops everything: defaults, updater, the notch coordinator; hands "orlet:" URLs to
// the coordinator.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Each URL in order; only the scheme "orlet", compared exactly, is handled.
    void open(const QStringList& urls);

    NotchCoordinator& coordinator();
    ActivityCenter& activityCenter();
    WeatherService& weather();
    LinuxHUD& hud();

signals:
    void firstFrame();

private:
    // Every window's views live on this one engine; it goes last.
    std::unique_ptr<ViewEngine> engine_;
    std::unique_ptr<X11Display> x11_;
    std::unique_ptr<QtScreenSource> screens_;
    std::unique_ptr<X11PointerSource> pointer_;
    std::unique_ptr<SettingsNotchPreferences> preferences_;
    std::unique_ptr<LiveActivityWiring> wiring_;
    std::unique_ptr<ServiceCommandTargets> commandTargets_;
    std::unique_ptr<NotchCoordinator> coordinator_;
    std::unique_ptr<ApprovalDialog> approval_;
    std::unique_ptr<ActivityCenter> activityCenter_;
    std::unique_ptr<LinuxHUD> hud_;
    bool reportedFirstFrame_ = false;

    // Weather: the client's network, the position, and the service that raises alerts.
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<WeatherAPI> weatherAPI_;
    std::unique_ptr<QtLocationSource> location_;
    std::unique_ptr<WeatherService> weather_;
};

} // namespace orlet
