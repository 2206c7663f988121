/*
 * Builds every service, view model and window of the running application and connects them. The
 * constructor makes each object after the objects it takes by reference, picks Wayland layer-shell
 * panels or X11 panels for the notch, and makes the coordinator late so that every wing, tab model
 * and command target it takes already exists. Pop-ups from any service go through showTransient,
 * which reaches the coordinator only once notch_ is set. The settings window and its panes are
 * made on first request, the tray only when startTray runs, and shared() gives the instance only
 * after construction has finished.
 */
#include "App/Services.h"

#include "Activity/ActivityCenter.h"
#include "Activity/SocketTransport.h"
#include "Activity/views/ActivityTabModel.h"
#include "Activity/views/AgentWingModel.h"
#include "Activity/views/ApprovalDialog.h"
#include "App/LiveActivityWiring.h"
#include "App/MenuTracking.h"
#include "App/ServiceCommandTargets.h"
#include "App/SettingsNotchPreferences.h"
#include "App/StartupNotification.h"
#include "App/Updates.h"
#include "App/WidgetMenu.h"
#include "Awake/DBusPowerManagement.h"
#include "Awake/KeepAwake.h"
#include "Awake/PidfdProcessWatcher.h"
#include "Awake/RunningApplications.h"
#include "Awake/views/AwakeButtonModel.h"
#include "Awake/views/AwakeWingModel.h"
#include "HUD/LinuxHUD.h"
#include "Media/LRCLib.h"
#include "Media/LyricsService.h"
#include "Media/MprisNativePlayers.h"
#include "Media/NowPlayingService.h"
#include "Media/QtHelperLauncher.h"
#include "Media/ThreadPoolTasks.h"
#include "Media/views/MediaViewModel.h"
#include "Media/views/NowPlayingWingModel.h"
#include "MenuBar/MenuBarContent.h"
#include "MenuBar/TrayIcon.h"
#include "Notch/NotchCoordinator.h"
#include "Notch/NotchShape.h"
#include "Notch/QtScreenSource.h"
#include "Notch/X11Display.h"
#include "Notch/X11PointerSource.h"
#include "Notch/views/NotchContent.h"
#include "Notch/views/NotchPanel.h"
#include "OrletKit/OrletAPI.h"
#include "Platform/Clock.h"
#include "Platform/DefaultsStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "Settings/AppSettings.h"
#include "Settings/Appearance.h"
#include "Settings/AutostartLoginItem.h"
#include "Settings/DesktopWallpaper.h"
#include "Settings/SettingsPanes.h"
#include "Settings/TabListModel.h"
#include "Settings/views/AboutPane.h"
#include "Settings/views/AppearancePane.h"
#include "Settings/views/AppearancePaneModel.h"
#include "Settings/views/ConnectionsPane.h"
#include "Settings/views/ConnectionsPaneModel.h"
#include "Settings/views/GeneralPane.h"
#include "Settings/views/GeneralPaneModel.h"
#include "Settings/views/HUDPane.h"
#include "Settings/views/HUDPaneModel.h"
#include "Settings/views/PermissionsPane.h"
#include "Settings/views/PermissionsPaneModel.h"
#include "Settings/views/SettingsWindow.h"
#include "Settings/views/SystemPane.h"
#include "Settings/views/SystemPaneModel.h"
#include "Settings/views/TabsPane.h"
#include "Settings/views/TabsPaneModel.h"
#include "Shelf/ClipboardHistory.h"
#include "Shelf/DBusFileActions.h"
#include "Shelf/PhoneSender.h"
#include "Shelf/QtPasteboard.h"
#include "Shelf/ShelfStore.h"
#include "Shelf/views/FileIcons.h"
#include "Shelf/views/ShelfViewModel.h"
#include "Style/views/AppIcons.h"
#include "Style/views/ImageProvider.h"
#include "Style/views/ViewEngine.h"
#include "System/PowerProfiles.h"
#include "System/SamplerHub.h"
#include "System/SessionActivityWatcher.h"
#include "System/SystemMonitor.h"
#include "System/views/CpuWingModel.h"
#include "System/views/SystemTabViewModel.h"
#include "Today/CalendarService.h"
#include "Today/FocusTimer.h"
#include "Today/ICalCalendarStore.h"
#include "Today/ThemeSound.h"
#include "Today/WakeWatcher.h"
#include "Today/views/TimerWingModel.h"
#include "Today/views/TodayViewModel.h"
#include "Wayland/BackendChoice.h"
#include "Wayland/LayerShellPanel.h"
#include "Wayland/WaylandConnection.h"
#include "Wayland/WaylandPointerSource.h"
#include "Wayland/WaylandScreenSource.h"
#include "Weather/DesktopLocationSettings.h"
#include "Weather/QtLocationSource.h"
#include "Weather/WeatherAPI.h"
#include "Weather/WeatherService.h"
#include "Weather/views/WeatherViewModel.h"
#include "Welcome/views/WelcomeView.h"
#include "Welcome/views/WelcomeWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <unistd.h>

namespace orlet {
namespace {

// The one instance, set as the constructor's last step and cleared first in the destructor.
// shared() therefore gives null while the graph is half built or being torn down.
Services* living = nullptr;

} // namespace

Services::Services(QObject* parent) : QObject(parent) {
    // Only one Services may be alive at a time, and the assertion checks this in debug builds.
    Q_ASSERT(living == nullptr);
    Clock& clock = Clock::shared();
    DefaultsStore& defaults = DefaultsStore::shared();
    // Services pop up transients through this relay. Until notch_ is set near the end of the
    // constructor, showTransient drops them silently.
    const auto relay = [this](const TransientActivity& activity) { showTransient(activity); };

    // The view engine comes first, because image sources, the approval dialog and every notch
    // panel are built on it.
    engine_ = std::make_unique<ViewEngine>();
    loginItem_ = std::make_unique<AutostartLoginItem>(AutostartLoginItem::defaultFolder(),
                                                      QCoreApplication::applicationFilePath());
    // The settings take the login item by reference, so the login item is made first.
    settings_ = std::make_unique<AppSettings>(defaults, *loginItem_);

    lyricsClient_ = LRCLib::fromEnvironment();
    lyrics_ = std::make_unique<LyricsService>(
        LyricsService::Environment{clock, defaults, *lyricsClient_, {}});
    nowPlaying_ = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
        clock,
        std::make_unique<QtHelperLauncher>(QtHelperLauncher::defaultFolder()),
        std::make_unique<MprisNativePlayers>(QDBusConnection::sessionBus(), clock),
        std::make_unique<ThreadPoolTasks>(),
        [](const std::string& id) { return DesktopEntries::shared().find(id); },
        nullptr,
    });
    // What views show by "image://orlet/<source>/<id>"; the id changes with the picture.
    engine_->images().addSource(QStringLiteral("artwork"), [this](const QString&, const QSize&) {
        // An empty image answers any request that arrives while nowPlaying_ is empty.
        return nowPlaying_ ? nowPlaying_->artworkImage() : QImage();
    });
    appIcons_ = std::make_unique<AppIcons>(DesktopEntries::shared());
    engine_->images().addSource(QStringLiteral("app"), appIcons_->source());
    nowPlaying_->attachLyrics(*lyrics_);

    // With the accent following the music, the colour is the artwork's tint.
    wallpaper_ = std::make_unique<DesktopWallpaper>();
    // The appearance pulls the tint through this callback whenever it needs it, and tintChanged
    // tells it when to pull again.
    NowPlayingService* nowPlaying = nowPlaying_.get();
    appearance_ = std::make_unique<Appearance>(Appearance::Environment{
        defaults, *wallpaper_, [nowPlaying] { return nowPlaying->tint(); }});
    connect(nowPlaying, &NowPlayingService::tintChanged, appearance_.get(),
            &Appearance::musicTintChanged);

    keepAwake_ = std::make_unique<KeepAwake>(KeepAwake::Environment{
        clock,
        std::make_shared<DBusPowerManagement>(QDBusConnection::systemBus(),
                                              QDBusConnection::sessionBus()),
        std::make_shared<PidfdProcessWatcher>(),
        [] {
            // Builds the list of running applications each time it is called, passing this
            // process's id.
            return RunningApplications(ProcessInfo::shared(), DesktopEntries::shared())
                .list(getpid());
        },
    });

    timerSound_ = std::make_unique<ThemeSound>();
    // The timer's callback plays timerSound_, which is built just before it, so the captured
    // pointer is valid.
    focusTimer_ = std::make_unique<FocusTimer>(
        FocusTimer::Environment{clock, [sound = timerSound_.get()] { sound->play(); }});

    calendarNetwork_ = std::make_unique<QNetworkAccessManager>();
    calendarStore_ = std::make_unique<ICalCalendarStore>(ICalCalendarStore::Environment{
        clock, defaults, *calendarNetwork_, ICalCalendarStore::dataHomeFromEnvironment(),
        ICalCalendarStore::configHomeFromEnvironment()});
    calendar_ =
        std::make_unique<CalendarService>(CalendarService::Environment{clock, *calendarStore_});
    calendar_->showTransient = relay;
    // The next wake-up waits on the monotonic clock, which sleep stops: after a wake the
    // meetings and their reminder times are looked at again.
    wake_ = std::make_unique<WakeWatcher>();
    wake_->onWake = [calendar = calendar_.get()] { calendar->reload(); };

    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The clipboard history reads the QGuiApplication's clipboard, so a plain core application is
    // not enough here.
    Q_ASSERT(application);
    clipboard_ = std::make_unique<ClipboardHistory>(
        clock, defaults, std::make_shared<QtPasteboard>(*application->clipboard()));
    shelf_ = std::make_unique<ShelfStore>(ShelfStore::Environment{defaults});
    fileActions_ =
        std::make_unique<DBusFileActions>(QDBusConnection::sessionBus(), [](const QUrl& url) {
            return QDesktopServices::openUrl(url);
        });
    phone_ = std::make_unique<PhoneSender>(QDBusConnection::sessionBus());
    // The phone sender starts here. The HUD, calendar, weather alerts and clipboard instead wait
    // for LiveActivityWiring::start.
    phone_->start();

    // The sample interval is read from the settings on each call. The PowerProfiles object lives
    // inside the low-power lambda's capture and goes with the monitor.
    systemMonitor_ = std::make_unique<SystemMonitor>(
        clock, std::make_unique<SamplerHub>(),
        [settings = settings_.get()] { return settings->sampleInterval(); },
        [profiles = std::make_shared<PowerProfiles>()] {
            return profiles->isLowPowerModeEnabled();
        });
    // Watched for the whole run, from the monitor's making on.
    session_ = std::make_unique<SessionActivityWatcher>();
    session_->onChange = [monitor = systemMonitor_.get()](bool suspended) {
        monitor->setSuspended(suspended);
    };
    const QByteArray sessionID = qgetenv("XDG_SESSION_ID");
    // An unset or empty XDG_SESSION_ID passes nullopt rather than an empty id.
    session_->start(sessionID.isEmpty() ? std::nullopt
                                        : std::optional<QString>(QString::fromUtf8(sessionID)));

    updates_ = std::make_unique<Updates>();

    // The probe opens wayland_ and reports whether the compositor offers a layer shell.
    // BackendChoice decides from the environment whether to call it and which backend wins, and
    // its reason is logged as given.
    const BackendChoice::Result backend = BackendChoice::fromEnvironment([this] {
        wayland_ = WaylandConnection::open();
        return wayland_ && wayland_->layerShell() != nullptr;
    });
    qCInfo(logApp()).noquote() << backend.why;
    // A connection the probe opened is closed again when the choice goes elsewhere. From here on,
    // a non-null wayland_ means the Wayland backend was chosen.
    if (backend.backend != BackendChoice::Backend::wayland) {
        wayland_.reset();
    }
    // The HUD's key grabs still go through X11 when XWayland is there.
    x11_ = X11Display::open();
    if (wayland_) {
        // As with a broken X connection, the session is over: lingering without panels would
        // only keep the socket of a notch nobody sees.
        connect(wayland_.get(), &WaylandConnection::lost, this, [] { QCoreApplication::exit(1); });
        auto screens = std::make_unique<WaylandScreenSource>(*wayland_);
        auto pointer = std::make_unique<WaylandPointerSource>();
        // The typed pointers are kept before the unique_ptrs move into the generic slots, because
        // the panel factory below needs the Wayland types.
        waylandScreens_ = screens.get();
        waylandPointer_ = pointer.get();
        screens_ = std::move(screens);
        pointer_ = std::move(pointer);
    } else {
        screens_ = std::make_unique<QtScreenSource>();
        pointer_ = std::make_unique<X11PointerSource>(x11_.get());
    }
    // Without X11 the HUD gets a null display handle and a callback that does nothing.
    hud_ = std::make_unique<LinuxHUD>(clock, defaults, relay, x11_ ? x11_->handle() : nullptr,
                                      [x11 = x11_.get()] {
                                          if (x11) {
                                              x11->pickUpQueued();
                                          }
                                      });
    if (x11_) {
        connect(x11_.get(), &X11Display::keyEvent, this,
                [hud = hud_.get()](unsigned int keycode, unsigned int state, bool pressed,
                                   unsigned long time) {
                    hud->keyReceived(keycode, state, pressed, time);
                });
    }

    weatherNetwork_ = std::make_unique<QNetworkAccessManager>();
    weatherAPI_ = std::make_unique<WeatherAPI>(*weatherNetwork_, clock,
                                               WeatherAPI::endpointsFromEnvironment());
    location_ = QtLocationSource::create();
    weather_ = std::make_unique<WeatherService>(WeatherService::Environment{
        clock,
        defaults,
        *weatherAPI_,
        *location_,
        relay,
        [] { return QLocale().measurementSystem() == QLocale::ImperialUSSystem; },
    });

    approval_ = std::make_unique<ApprovalDialog>(*engine_);
    activityCenter_ = std::make_unique<ActivityCenter>(ActivityCenter::Environment{
        clock,
        defaults,
        *approval_,
        relay,
        [](const std::string& path, ActivityTransport::Events events) {
            // Each transport the centre asks for is a SocketTransport on the path it is given. The
            // socket path below and iconOf for approval icons complete the environment.
            return std::make_unique<SocketTransport>(path, std::move(events));
        },
        OrletAPI::socketPath(),
        &ApprovalDialog::iconOf,
    });

    preferences_ = std::make_unique<SettingsNotchPreferences>(*settings_);
    // These start functions run only from LiveActivityWiring::start, not here. The calendar's
    // function starts the wake watcher before the calendar itself.
    wiring_ = std::make_unique<LiveActivityWiring>(LiveActivityWiring::Environment{
        clock,
        nowPlaying_.get(),
        [hud = hud_.get()] { hud->start(); },
        focusTimer_.get(),
        [this] {
            wake_->start();
            calendar_->start();
        },
        [weather = weather_.get()] { weather->startAlerts(); },
        [clipboard = clipboard_.get()] { clipboard->start(); },
        keepAwake_.get(),
        activityCenter_.get(),
        systemMonitor_.get(),
        settings_.get(),
    });
    // The welcome window stores the pane it wants before asking for the settings window.
    welcome_ = std::make_unique<WelcomeWindow>(
        WelcomeWindow::Environment{defaults, &hud_->controller(), [this] { openSettings(); }});
    commandTargets_ = std::make_unique<ServiceCommandTargets>(ServiceCommandTargets::Environment{
        keepAwake_.get(),
        focusTimer_.get(),
        appearance_.get(),
        [this] { showWelcome(); },
    });
    nowPlayingWing_ = std::make_unique<NowPlayingWingModel>(*nowPlaying_, *lyrics_);
    timerWing_ = std::make_unique<TimerWingModel>(*focusTimer_, clock);
    cpuWing_ = std::make_unique<CpuWingModel>(*systemMonitor_);
    awakeWing_ = std::make_unique<AwakeWingModel>(*keepAwake_, clock);
    agentWing_ = std::make_unique<AgentWingModel>(
        AgentWingModel::Environment{*activityCenter_, *appearance_, *appIcons_});
    locationSettings_ =
        std::make_unique<DesktopLocationSettings>(DesktopLocationSettings::systemEnvironment());
    // The media tab asks AppIcons whether an icon exists for a player's desktop id.
    mediaTab_ = std::make_unique<MediaViewModel>(MediaViewModel::Environment{
        *nowPlaying_,
        *lyrics_,
        hud_->audio(),
        clock,
        [icons = appIcons_.get()](const QString& desktopId) { return icons->has(desktopId); },
    });
    systemTab_ = std::make_unique<SystemTabViewModel>(*systemMonitor_, *settings_);
    engine_->images().addSource(QString::fromLatin1(FileIcons::sourceName), FileIcons::source());
    // The shelf's actions are callbacks onto the store, the file actions, the phone sender and the
    // clipboard. Its drags outward hold the pointer, as an open menu does.
    shelfTab_ = std::make_unique<ShelfViewModel>(ShelfViewModel::Environment{
        *shelf_->itemModel(),
        [shelf = shelf_.get()](const QUrl& file) { shelf->removeUrl(file); },
        [shelf = shelf_.get()] { shelf->clear(); },
        [shelf = shelf_.get()] { shelf->pruneMissing(); },
        [actions = fileActions_.get()](const QUrl& file) { actions->open(file); },
        [actions = fileActions_.get()](const QUrl& file) { actions->showInFolder(file); },
        [phone = phone_.get()] { return phone->available(); },
        [phone = phone_.get()](const QList<QUrl>& files) { phone->send(files); },
        *clipboard_,
        clock,
        QLocale(),
        [](const Menu& menu) { WidgetMenu::popupAtPointer(menu); },
        [this](bool dragging) {
            // Stored before holdPointer runs, because holdPointer reads it together with
            // menuOpen_.
            draggingOut_ = dragging;
            holdPointer();
        },
    });
    // Phone availability reaches the shelf view by signal, in addition to the available()
    // callback.
    connect(phone_.get(), &PhoneSender::availableChanged, shelfTab_.get(),
            &ShelfViewModel::sendAvailabilityChanged);
    todayTab_ = std::make_unique<TodayViewModel>(TodayViewModel::Environment{
        *calendar_,
        *focusTimer_,
        clock,
        *appearance_,
        [](const QUrl& link) {
            // A failed open only logs a warning, and the user sees nothing.
            if (!QDesktopServices::openUrl(link)) {
                qCWarning(logApp()) << "No handler opened the meeting link" << link.toString();
            }
        },
        // Calendar sources are chosen in the Tabs pane.
        [this] { openSettings(QStringLiteral("tabs")); },
    });
    weatherTab_ = std::make_unique<WeatherViewModel>(WeatherViewModel::Environment{
        *weather_, clock, *locationSettings_, QLocale(), QTimeZone::systemTimeZone()});
    activityTab_ = std::make_unique<ActivityTabModel>(
        ActivityTabModel::Environment{*activityCenter_, *appearance_, *appIcons_, clock});
    awakeButton_ = std::make_unique<AwakeButtonModel>(*keepAwake_);
    awakeButton_->popupMenu = [](const Menu& menu) { WidgetMenu::popupAtPointer(menu); };
    notchContent_ = std::make_unique<NotchContent>(
        NotchContent::Environment{
            [this](const NotchViewModel& model) {
                // While coordinator_ is still empty, no model counts as primary.
                NotchWindowController* primary =
                    coordinator_ ? coordinator_->primaryController() : nullptr;
                // A model counts as primary only when it is the very object the primary controller
                // holds, compared by address.
                return primary != nullptr && &primary->model() == &model;
            },
            [this] { openSettings(); },
            // An open notch samples the machine and asks the player for a fresh state.
            [monitor = systemMonitor_.get(), nowPlaying = nowPlaying_.get()] {
                // The acquire here is balanced by release in the closing callback that follows.
                // The player is asked for a fresh state at the same moment.
                monitor->acquire();
                nowPlaying->refresh();
            },
            [monitor = systemMonitor_.get()] { monitor->release(); },
            [shelf = shelf_.get()](const QList<QUrl>& files) { shelf->add(files); },
            [this] {
                // The menu pops up at the pointer only when no tray icon shows it, which matches
                // AppDelegate's fallback to settings.
                if (menuBar_ && !trayShown()) {
                    WidgetMenu::popupAtPointer(menuBar_->items());
                }
            },
        },
        NotchContent::Wings{nowPlayingWing_.get(), timerWing_.get(), cpuWing_.get(),
                            awakeWing_.get(), agentWing_.get()});
    // Wiring the content needs only the appearance, settings, tab models and player, all of which
    // are built by now.
    wireNotchContent();
    coordinator_ = std::make_unique<NotchCoordinator>(NotchCoordinator::Environment{
        clock,
        *preferences_,
        defaults,
        *screens_,
        *pointer_,
        [this](NotchViewModel& model, const DisplayInfo& display) -> std::unique_ptr<NotchSurface> {
            // reportedFirstFrame_ is shared by every panel the factory makes, so firstFrame is
            // emitted once for the whole run, by whichever panel shows a frame first.
            const auto reportFrame = [this] {
                if (!reportedFirstFrame_) {
                    reportedFirstFrame_ = true;
                    emit firstFrame();
                }
            };
            if (wayland_) {
                // The layer-shell panel goes on the Wayland output that matches the display's id,
                // and it uses the shared Wayland pointer source.
                auto panel = std::make_unique<LayerShellPanel>(
                    model, *wayland_, waylandScreens_->outputOf(display.id), *waylandPointer_,
                    *engine_, notchContent_.get());
                connect(panel.get(), &LayerShellPanel::frameShown, this, reportFrame);
                return panel;
            }
            // Otherwise an X11 panel is made, given x11_ even when it is null. Its frameSwapped
            // signal stands in for the layer-shell panel's frameShown.
            auto panel =
                std::make_unique<NotchPanel>(model, x11_.get(), *engine_, notchContent_.get());
            connect(panel.get(), &QQuickWindow::frameSwapped, this, reportFrame);
            return panel;
        },
        [lyrics = lyrics_.get()] { return lyrics->showsOnNotch(); },
        [appearance = appearance_.get()] { return appearance->bottomRadius(); },
        [icons = appIcons_.get()](const QString& desktopId) { return icons->has(desktopId); },
        wiring_.get(),
        commandTargets_.get(),
    });
    // From here on, showTransient and the relay reach the coordinator.
    notch_ = coordinator_.get();
    connect(coordinator_.get(), &NotchCoordinator::settingsRequestsChanged, notchContent_.get(),
            &NotchContent::requestSettings);
    // What the notch's shape reads besides its own state.
    connect(lyrics_.get(), &LyricsService::showsOnNotchChanged, coordinator_.get(),
            &NotchCoordinator::refreshShapes);
    // Both this signal and lyrics' showsOnNotchChanged make the coordinator recompute shapes,
    // because the shape callbacks above read those values.
    connect(appearance_.get(), &Appearance::cornersChanged, coordinator_.get(),
            &NotchCoordinator::refreshShapes);
    settingsPanes_ = std::make_unique<SettingsPanes>(defaults);
    // Any menu on screen sets menuOpen_, and holdPointer then keeps the notch ignoring the
    // pointer.
    menuTracking_ = std::make_unique<MenuTracking>([this](bool open) {
        menuOpen_ = open;
        holdPointer();
    });
    menuBar_ = std::make_unique<MenuBarContent>(
        MenuBarContent::Environment{*coordinator_,
                                    *keepAwake_,
                                    [this] { openSettings(); },
                                    [] { QCoreApplication::quit(); },
                                    {}});

    living = this;
}

// The fields go in reverse order: the coordinator first, which stops and unhooks the services
// it started, then each service before what it was built on.
Services::~Services() {
    // Cleared before any member goes, so shared() gives null throughout the teardown.
    living = nullptr;
}

void Services::holdPointer() {
    // Either reason is enough. A menu that closes during a drag out keeps the pointer held,
    // because draggingOut_ is still true.
    if (coordinator_) {
        coordinator_->setMenuOpen(menuOpen_ || draggingOut_);
    }
}

namespace {

// The orlet helper: next to the application in a build tree, in libexec once installed.
std::string helperPath() {
    // The installed layout is tried first, and the copy next to the executable second.
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {folder + QStringLiteral("/../libexec/orlet/orlet"), folder + QStringLiteral("/orlet")}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable()) {
            // The returned path is absolute and cleaned: "/usr/bin/../libexec/orlet/orlet" becomes
            // "/usr/libexec/orlet/orlet".
            return QDir::cleanPath(file.absoluteFilePath()).toStdString();
        }
    }
    // An empty string when neither candidate is an executable file.
    return {};
}

// What the Permissions pane says of each feature, as its service has it now.
PermissionsPaneModel::Readings permissionReadings(const HUDController& hud,
                                                  const CalendarService& calendar,
                                                  const ICalCalendarStore& store,
                                                  const LocationSource& location, bool bluez) {
    using Readings = PermissionsPaneModel::Readings;
    Readings readings;
    const DefaultsStore& defaults = DefaultsStore::shared();
    // With nothing stored, hud.show counts as on and hud.replaceSystem as off, so replacing is
    // wanted only once the user has turned it on.
    readings.replacingWanted =
        defaults.boolValue(QStringLiteral("hud.show")).value_or(true) &&
        defaults.boolValue(QStringLiteral("hud.replaceSystem")).value_or(false);
    readings.keysGrabbed = hud.isReplacingSystemHUD();
    // Until the calendar service has determined access, the store's state is not consulted at all.
    if (calendar.access() == CalendarService::Access::notDetermined) {
        readings.calendar = Readings::Calendar::notLooked;
    } else {
        switch (store.access()) {
        case CalendarStore::Access::none:
            readings.calendar = Readings::Calendar::none;
            break;
        case CalendarStore::Access::readable:
            readings.calendar = Readings::Calendar::readable;
            break;
        case CalendarStore::Access::failed:
            readings.calendar = Readings::Calendar::failing;
            break;
        }
    }
    // Every authorization value gets its own reading. restricted shows as absent rather than
    // denied.
    switch (location.authorization()) {
    case LocationSource::Authorization::notDetermined:
        readings.location = Readings::Location::notAsked;
        break;
    case LocationSource::Authorization::authorized:
        readings.location = Readings::Location::allowed;
        break;
    case LocationSource::Authorization::denied:
        readings.location = Readings::Location::denied;
        break;
    case LocationSource::Authorization::restricted:
        readings.location = Readings::Location::absent;
        break;
    }
    readings.bluez = bluez;
    return readings;
}

} // namespace

void Services::openSettings() {
    // The window and its pane makers are set up on the first call only. Later calls just open the
    // window again.
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(*settingsPanes_);
        // Tabs, Connections, Permissions and About: each pane owns its model.
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::Tabs, [this]() -> QWidget* {
            auto model = std::make_unique<TabsPaneModel>(TabsPaneModel::Environment{
                *settings_,
                *weather_,
                DefaultsStore::shared(),
                QDir::homePath(),
                [store = calendarStore_.get()](const QString& entry) {
                    return store->failureOf(entry);
                },
                [this](WeatherAlert::Kind kind) {
                    // The sample alert is stamped with the shared clock's current time, converted
                    // to milliseconds since the epoch for QDateTime.
                    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        Clock::shared().date().time_since_epoch());
                    showTransient({TransientActivity::Weather{
                        {kind, QDateTime::fromMSecsSinceEpoch(now.count()), std::nullopt,
                         weather_->placeName()}}});
                },
            });
            // The model hears each re-read of the calendars, and the connection ends when the
            // model is destroyed.
            connect(calendarStore_.get(), &ICalCalendarStore::changed, model.get(),
                    &TabsPaneModel::calendarsRead);
            auto* pane = new TabsPane(*model);
            // release() hands ownership to the pane through setParent. Until then, the unique_ptr
            // frees the model if the pane is never built.
            model.release()->setParent(pane);
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::Connections, [this]() -> QWidget* {
            auto model = std::make_unique<ConnectionsPaneModel>(ConnectionsPaneModel::Environment{
                *activityCenter_, OrletAPI::homeDirectory(), helperPath(), OrletAPI::socketPath()});
            auto* pane = new ConnectionsPane(*model);
            model.release()->setParent(pane);
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::Permissions, [this]() -> QWidget* {
            // Whether BlueZ is on the system bus, learnt without waiting for the answer.
            auto bluez = std::make_shared<bool>(false);
            auto model = std::make_unique<PermissionsPaneModel>(PermissionsPaneModel::Environment{
                *clipboard_,
                [this, bluez] {
                    // Each call reads the services' state at that moment, including the latest
                    // BlueZ answer.
                    return permissionReadings(hud_->controller(), *calendar_, *calendarStore_,
                                              *location_, *bluez);
                },
                PermissionsPaneModel::desktopFor(
                    qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                    [](const QString& program) {
                        return !QStandardPaths::findExecutable(program).isEmpty();
                    }),
                [](const QStringList& command) {
                    // The first entry is started as the program and the rest as its arguments. A
                    // failed start only logs.
                    if (!QProcess::startDetached(command.first(), command.mid(1))) {
                        qCWarning(logApp()) << "Could not start" << command.join(QLatin1Char(' '));
                    }
                },
                [this](PermissionsPaneModel::Feature feature) {
                    // Only calendar and location have an access request. Any other feature does
                    // nothing here.
                    if (feature == PermissionsPaneModel::Feature::calendar) {
                        calendar_->requestAccess();
                    } else if (feature == PermissionsPaneModel::Feature::location) {
                        weather_->requestLocationAccess();
                    }
                },
                // Plasma's modules come with their own packages; GNOME's panels are built in.
                [kde = DesktopLocationSettings::systemEnvironment().kdeModules()](
                    const QStringList& command) {
                    // Any command other than systemsettings is allowed. A systemsettings command
                    // is allowed only when its module, the second entry, is among the installed
                    // KDE modules.
                    return command.value(0) != QLatin1String("systemsettings") ||
                           kde.contains(command.value(1));
                },
            });
            PermissionsPaneModel* permissions = model.get();
            const QString bluezName = QStringLiteral("org.bluez");
            QDBusConnection bus = QDBusConnection::systemBus();
            // The watcher is parented to the model, so it follows org.bluez gaining or losing its
            // owner for as long as the pane lives.
            auto* watcher = new QDBusServiceWatcher(
                bluezName, bus, QDBusServiceWatcher::WatchForOwnerChange, permissions);
            // An empty new owner means the name has left the bus, and any owner means BlueZ is
            // present.
            connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, permissions,
                    [permissions, bluez](const QString&, const QString&, const QString& owner) {
                        *bluez = !owner.isEmpty();
                        permissions->refresh();
                    });
            // The one-off NameHasOwner query gets the present state without blocking. On a
            // disconnected bus only the watcher is set up, and bluez stays false.
            if (bus.isConnected()) {
                auto* asked = new QDBusPendingCallWatcher(
                    bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), bluezName),
                    permissions);
                connect(asked, &QDBusPendingCallWatcher::finished, permissions,
                        [permissions, bluez](QDBusPendingCallWatcher* call) {
                            // An error reply counts as no BlueZ.
                            const QDBusPendingReply<bool> reply = *call;
                            *bluez = reply.isValid() && reply.value();
                            permissions->refresh();
                            // deleteLater frees the call watcher once its answer is handled,
                            // rather than leaving it until the model goes.
                            call->deleteLater();
                        });
            }
            for (auto changed :
                 {&CalendarService::accessChanged, &CalendarService::problemChanged}) {
                // Changes to calendar access, calendar problems or the HUD's key grab each refresh
                // the readings.
                connect(calendar_.get(), changed, permissions, &PermissionsPaneModel::refresh);
            }
            connect(&hud_->controller(), &HUDController::isReplacingSystemHUDChanged, permissions,
                    &PermissionsPaneModel::refresh);
            auto* pane = new PermissionsPane(*model);
            model.release()->setParent(pane);
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::About, [this] {
            return new AboutPane(AboutPaneModel([this] { showWelcome(); }));
        });
        // General, Appearance, System, HUD & Alerts: each model is its pane's child.
        NotchCoordinator* notch = coordinator_.get();
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::General, [this, notch] {
            auto* model = new GeneralPaneModel(GeneralPaneModel::Environment{
                *settings_,
                {[notch] { return notch->showOnAllDisplays(); },
                 [notch](bool on) { notch->setShowOnAllDisplays(on); }},
                {[notch] { return notch->demoLiveActivity(); },
                 [notch](bool on) { notch->setDemoLiveActivity(on); }}});
            auto* pane = new GeneralPane(*model);
            model->setParent(pane);
            for (auto changed : {&NotchCoordinator::showOnAllDisplaysChanged,
                                 &NotchCoordinator::demoLiveActivityChanged}) {
                // The General model is told whenever either notch switch changes, whether this
                // pane or anything else changed it.
                connect(notch, changed, model, &GeneralPaneModel::notchSwitchesChanged);
            }
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::Appearance, [this, notch] {
            auto* model = new AppearancePaneModel(AppearancePaneModel::Environment{
                *appearance_,
                [](const QRectF& rect, double bottomRadius) {
                    // The preview draws the notch outline with the appearance's current bottom
                    // radius.
                    return NotchShape{8, bottomRadius}.path(rect);
                },
                [notch] { notch->handle(QUrl(QStringLiteral("orlet://expand"))); }});
            auto* pane = new AppearancePane(*model);
            model->setParent(pane);
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::System, [this, notch] {
            auto* model = new SystemPaneModel(SystemPaneModel::Environment{
                *settings_, [notch] { notch->refreshLiveActivity(false); }});
            auto* pane = new SystemPane(*model);
            model->setParent(pane);
            return pane;
        });
        settingsWindow_->setPaneMaker(SettingsPanes::Pane::HUD, [this] {
            auto* model = new HUDPaneModel(
                HUDPaneModel::Environment{DefaultsStore::shared(), hud_->controller()});
            auto* pane = new HUDPane(*model);
            model->setParent(pane);
            return pane;
        });
    }
    settingsWindow_->open();
    // Each open, not only the first, completes the startup notification for the settings window.
    StartupNotification::complete(*settingsWindow_);
}

void Services::showWelcome() {
    welcome_->show();
    // The welcome may have no window widget, and the startup notification is then left alone.
    if (QWidget* window = welcome_->window()) {
        StartupNotification::complete(*window);
    }
}

void Services::openSettings(const QString& pane) {
    // An unknown key leaves the selected pane as it was, and the window still opens.
    if (const auto chosen = SettingsPanes::fromKey(pane)) {
        settingsPanes_->select(*chosen);
    }
    openSettings();
}

namespace {

// The appearance's choice as the notch's background draws it; a new case fails to build here.
NotchBackgroundStyle::Surface backgroundSurface(Appearance::Surface surface) {
    switch (surface) {
    case Appearance::Surface::black:
        return NotchBackgroundStyle::Surface::Black;
    case Appearance::Surface::glass:
        return NotchBackgroundStyle::Surface::Glass;
    case Appearance::Surface::tinted:
        return NotchBackgroundStyle::Surface::Tinted;
    case Appearance::Surface::music:
        return NotchBackgroundStyle::Surface::Music;
    }
    // Reached only for a value that matches no case.
    return NotchBackgroundStyle::Surface::Black;
}

NotchBackgroundStyle::Edge backgroundEdge(Appearance::Edge edge) {
    switch (edge) {
    case Appearance::Edge::none:
        return NotchBackgroundStyle::Edge::None;
    case Appearance::Edge::line:
        return NotchBackgroundStyle::Edge::Line;
    case Appearance::Edge::glow:
        return NotchBackgroundStyle::Edge::Glow;
    }
    // Reached only for a value that matches no case.
    return NotchBackgroundStyle::Edge::None;
}

} // namespace

// The notch's look and wings follow the services they show.
void Services::wireNotchContent() {
    NotchContent* content = notchContent_.get();
    const auto look = [appearance = appearance_.get(), content] {
        content->setLook(backgroundSurface(appearance->surface()),
                         backgroundEdge(appearance->edge()), appearance->surfaceTint());
    };
    // Applied once now so the content starts with the current look, then again on each of the
    // three appearance signals below.
    look();
    for (const auto signal :
         {&Appearance::surfaceChanged, &Appearance::edgeChanged, &Appearance::surfaceTintChanged}) {
        connect(appearance_.get(), signal, content, look);
    }
    content->setTabs(settings_->tabModel());
    content->setOpenViews({mediaTab_.get(), systemTab_.get(), shelfTab_.get(), todayTab_.get(),
                           weatherTab_.get(), activityTab_.get(), awakeButton_.get()});
    const auto accent = [appearance = appearance_.get(), content] {
        content->setAccent(appearance->accent());
    };
    // Set once now, then again on each accentChanged.
    accent();
    connect(appearance_.get(), &Appearance::accentChanged, content, accent);
    const auto tint = [nowPlaying = nowPlaying_.get(), content] {
        // No track, or a track without a tint, clears the music tint to an invalid QColor.
        content->setMusicTint(
            nowPlaying->track().isPresent() && nowPlaying->tint() ? *nowPlaying->tint() : QColor());
    };
    tint();
    // Both a change of track and a new tint recompute it, because either can change the result.
    connect(nowPlaying_.get(), &NowPlayingService::infoChanged, content, tint);
    connect(nowPlaying_.get(), &NowPlayingService::tintChanged, content, tint);
}

void Services::startTray() {
    // Only the first call builds the tray, and later calls return here.
    if (tray_) {
        return;
    }
    tray_ = std::make_unique<TrayIcon>(TrayIcon::Environment{
        Clock::shared(),
        *settings_,
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        [menuBar = menuBar_.get()](QMenu& menu) { WidgetMenu::fill(menu, menuBar->items()); },
    });
    // The tray's menu is filled from the menu bar's items, and the tray refreshes whenever those
    // items change.
    connect(menuBar_.get(), &MenuBarContent::changed, tray_.get(), &TrayIcon::refresh);
}

bool Services::trayShown() const {
    // False before startTray has run, and false while the tray reports itself not shown.
    return tray_ && tray_->isShown();
}

Services* Services::shared() {
    // Null during construction and destruction.
    return living;
}

void Services::showTransient(const TransientActivity& activity) {
    // Transients that arrive before the coordinator exists are dropped.
    if (notch_) {
        notch_->showTransient(activity);
    }
}

} // namespace orlet
