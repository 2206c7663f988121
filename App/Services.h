#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QNetworkAccessManager;

namespace orlet {

class ActivityCenter;
class AppIcons;
class AppSettings;
class Appearance;
class ApprovalDialog;
class AutostartLoginItem;
class CalendarService;
class ClipboardHistory;
class DesktopWallpaper;
class FocusTimer;
class ICalCalendarStore;
class KeepAwake;
class LinuxHUD;
class LiveActivityWiring;
class LRCLib;
class MenuBarContent;
class MenuTracking;
class TrayIcon;
class LyricsService;
class AgentWingModel;
class AwakeWingModel;
class CpuWingModel;
class NotchContent;
class ActivityTabModel;
class AwakeButtonModel;
class DesktopLocationSettings;
class MediaViewModel;
class SystemTabViewModel;
class TodayViewModel;
class WeatherViewModel;
class NowPlayingWingModel;
class TimerWingModel;
class NotchCoordinator;
class NowPlayingService;
class QtLocationSource;
class QtScreenSource;
class ServiceCommandTargets;
class WelcomeWindow;
class SessionActivityWatcher;
class ShelfStore;
class DBusFileActions;
class PhoneSender;
class ShelfViewModel;
class SettingsNotchPreferences;
class SettingsPanes;
class SettingsWindow;
class SystemMonitor;
class ThemeSound;
class Updates;
class ViewEngine;
class WakeWatcher;
class WeatherAPI;
class WeatherService;
class X11Display;
class X11PointerSource;
class PointerSource;
class ScreenSource;
class WaylandConnection;
class WaylandPointerSource;
class WaylandScreenSource;
struct TransientActivity;

// Every service of the application, built once when this object is made, in the order they
// depend on each other, and torn down in reverse when it goes: the order of the fields below is
// the order of both. Building starts no service (only the watch on the session, which the
// system monitor needs from the start); the coordinator's start() starts what the notch needs.
// One lives at a time, for the application's whole run.
class Services : public QObject {
    Q_OBJECT

public:
    explicit Services(QObject* parent = nullptr);
    ~Services() override;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The living instance; nullptr before it is made and after it is gone.
    static Services* shared();

    ViewEngine& engine() { return *engine_; }
    AppSettings& settings() { return *settings_; }
    Appearance& appearance() { return *appearance_; }
    LyricsService& lyrics() { return *lyrics_; }
    NowPlayingService& nowPlaying() { return *nowPlaying_; }
    KeepAwake& keepAwake() { return *keepAwake_; }
    FocusTimer& focusTimer() { return *focusTimer_; }
    CalendarService& calendar() { return *calendar_; }
    ClipboardHistory& clipboard() { return *clipboard_; }
    ShelfStore& shelf() { return *shelf_; }
    SystemMonitor& systemMonitor() { return *systemMonitor_; }
    Updates& updates() { return *updates_; }
    LinuxHUD& hud() { return *hud_; }
    WeatherService& weather() { return *weather_; }
    ActivityCenter& activityCenter() { return *activityCenter_; }
    NotchCoordinator& coordinator() { return *coordinator_; }
    WelcomeWindow& welcome() { return *welcome_; }
    MenuBarContent& menuBar() { return *menuBar_; }

    // The tray icon, shown from now on while the settings ask for it and a tray exists.
    void startTray();
    // Whether the tray offers the application's menu; where it does not, the notch does.
    bool trayShown() const;

    // Opens the settings window on the stored pane, making it on first use.
    void openSettings();
    // Opens it on `pane` ("connections", ...).
    void openSettings(const QString& pane);
    // Shows the welcome window on the page it was left on.
    void showWelcome();

signals:
    // The first frame of any notch reached the screen.
    void firstFrame();

private:
    void wireNotchContent();
    // Services built before the coordinator reach it through here; empty once it is gone.
    void showTransient(const TransientActivity& activity);
    // In a menu or dragging a file out, the pointer is away from the notch, which must not close
    // under it (closing it would end the drag).
    void holdPointer();
    bool menuOpen_ = false;
    bool draggingOut_ = false;

    QPointer<NotchCoordinator> notch_;
    bool reportedFirstFrame_ = false;

    // Served on the engine, so it goes after it.
    std::unique_ptr<AppIcons> appIcons_;
    // Every window's views live on this one engine; it goes last.
    std::unique_ptr<ViewEngine> engine_;
    std::unique_ptr<AutostartLoginItem> loginItem_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<DesktopWallpaper> wallpaper_;
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<LRCLib> lyricsClient_;
    std::unique_ptr<LyricsService> lyrics_;
    std::unique_ptr<NowPlayingService> nowPlaying_;
    std::unique_ptr<KeepAwake> keepAwake_;
    std::unique_ptr<ThemeSound> timerSound_;
    std::unique_ptr<FocusTimer> focusTimer_;
    // The calendar talks to its store until its last line, and the store to the network.
    std::unique_ptr<QNetworkAccessManager> calendarNetwork_;
    std::unique_ptr<ICalCalendarStore> calendarStore_;
    std::unique_ptr<CalendarService> calendar_;
    std::unique_ptr<WakeWatcher> wake_;
    std::unique_ptr<ClipboardHistory> clipboard_;
    std::unique_ptr<ShelfStore> shelf_;
    std::unique_ptr<DBusFileActions> fileActions_;
    std::unique_ptr<PhoneSender> phone_;
    std::unique_ptr<SystemMonitor> systemMonitor_;
    std::unique_ptr<SessionActivityWatcher> session_;
    std::unique_ptr<Updates> updates_;
    // The notch's desktop: the X display, its screens and the pointer; on a Wayland compositor
    // with layer shell, the screens and pointer come from its own connection instead.
    std::unique_ptr<WaylandConnection> wayland_;
    WaylandScreenSource* waylandScreens_ = nullptr;
    WaylandPointerSource* waylandPointer_ = nullptr;
    std::unique_ptr<X11Display> x11_;
    std::unique_ptr<ScreenSource> screens_;
    std::unique_ptr<PointerSource> pointer_;
    std::unique_ptr<LinuxHUD> hud_;
    // Weather: the client's network, the position, and the service that raises alerts.
    std::unique_ptr<QNetworkAccessManager> weatherNetwork_;
    std::unique_ptr<WeatherAPI> weatherAPI_;
    std::unique_ptr<QtLocationSource> location_;
    std::unique_ptr<WeatherService> weather_;
    std::unique_ptr<ApprovalDialog> approval_;
    std::unique_ptr<ActivityCenter> activityCenter_;
    // The notch and what it is handed of the services.
    std::unique_ptr<SettingsNotchPreferences> preferences_;
    std::unique_ptr<LiveActivityWiring> wiring_;
    std::unique_ptr<WelcomeWindow> welcome_;
    std::unique_ptr<ServiceCommandTargets> commandTargets_;
    std::unique_ptr<NowPlayingWingModel> nowPlayingWing_;
    std::unique_ptr<TimerWingModel> timerWing_;
    std::unique_ptr<CpuWingModel> cpuWing_;
    std::unique_ptr<AwakeWingModel> awakeWing_;
    std::unique_ptr<AgentWingModel> agentWing_;
    std::unique_ptr<DesktopLocationSettings> locationSettings_;
    std::unique_ptr<MediaViewModel> mediaTab_;
    std::unique_ptr<SystemTabViewModel> systemTab_;
    std::unique_ptr<ShelfViewModel> shelfTab_;
    std::unique_ptr<TodayViewModel> todayTab_;
    std::unique_ptr<WeatherViewModel> weatherTab_;
    std::unique_ptr<ActivityTabModel> activityTab_;
    std::unique_ptr<AwakeButtonModel> awakeButton_;
    std::unique_ptr<NotchContent> notchContent_;
    std::unique_ptr<NotchCoordinator> coordinator_;
    std::unique_ptr<MenuTracking> menuTracking_;
    std::unique_ptr<SettingsPanes> settingsPanes_;
    // Made on the first request; a window has no parent, so it is owned here.
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<MenuBarContent> menuBar_;
    std::unique_ptr<TrayIcon> tray_;
};

} // namespace orlet
