#include "App/AppDelegate.h"

#include "Activity/ActivityCenter.h"
#include "Activity/SocketTransport.h"
#include "Activity/views/ApprovalDialog.h"
#include "App/LiveActivityWiring.h"
#include "App/ServiceCommandTargets.h"
#include "App/SettingsNotchPreferences.h"
#include "App/Updates.h"
#include "App/ViewEngine.h"
#include "Awake/KeepAwake.h"
#include "HUD/LinuxHUD.h"
#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "Notch/NotchCoordinator.h"
#include "Notch/NotchPanel.h"
#include "Notch/QtScreenSource.h"
#include "Notch/X11Display.h"
#include "Notch/X11PointerSource.h"
#include "OrletKit/OrletAPI.h"
#include "Platform/Clock.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Preferences.h"
#include "Settings/AppSettings.h"
#include "Settings/Appearance.h"
#include "Shelf/ClipboardHistory.h"
#include "System/SystemMonitor.h"
#include "Today/CalendarService.h"
#include "Today/FocusTimer.h"
#include "Weather/QtLocationSource.h"
#include "Weather/WeatherAPI.h"
#include "Weather/WeatherService.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace orlet {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), engine_(std::make_unique<ViewEngine>()) {
    // Settings are loaded before anything starts.
    AppSettings::shared();
    // With the accent following the music, the colour is the artwork's tint.
    Appearance& appearance = Appearance::shared();
    NowPlayingService& nowPlaying = NowPlayingService::shared();
    appearance.setMusicTint([nowPlaying = QPointer<NowPlayingService>(&nowPlaying)] {
        return nowPlaying ? nowPlaying->tint() : std::nullopt;
    });
    connect(&nowPlaying, &NowPlayingService::tintChanged, &appearance,
            &Appearance::musicTintChanged);
}

AppDelegate::~AppDelegate() {
    applicationWillTerminate();
    // The coordinator's services reach back into the delegate: they go first.
    hud_.reset();
    weather_.reset();
    activityCenter_.reset();
    coordinator_.reset();
}

NotchCoordinator& AppDelegate::coordinator() {
    if (!coordinator_) {
        x11_ = X11Display::open();
        screens_ = std::make_unique<QtScreenSource>();
        pointer_ = std::make_unique<X11PointerSource>(x11_.get());
        DefaultsStore& defaults = DefaultsStore::shared();
        preferences_ = std::make_unique<SettingsNotchPreferences>(AppSettings::shared());
        wiring_ = std::make_unique<LiveActivityWiring>(LiveActivityWiring::Environment{
            Clock::shared(),
            &NowPlayingService::shared(),
            [this] { hud().start(); },
            &FocusTimer::shared(),
            [this] {
                CalendarService& calendar = CalendarService::shared();
                calendar.showTransient = [this](const TransientActivity& activity) {
                    if (coordinator_) {
                        coordinator_->showTransient(activity);
                    }
                };
                calendar.start();
            },
            [this] { weather().startAlerts(); },
            [] { ClipboardHistory::shared().start(); },
            &KeepAwake::shared(),
            &activityCenter(),
            &SystemMonitor::shared(),
            &AppSettings::shared(),
        });
        commandTargets_ =
            std::make_unique<ServiceCommandTargets>(ServiceCommandTargets::Environment{
                &KeepAwake::shared(),
                &FocusTimer::shared(),
                &Appearance::shared(),
                [] {
                    // The welcome window arrives with the application's first-run pieces.
                    qCInfo(logApp()) << "No welcome window to show yet";
                },
            });
        NotchCoordinator::Environment environment{
            Clock::shared(),
            *preferences_,
            defaults,
            *screens_,
            *pointer_,
            [this](NotchViewModel& model, const DisplayInfo&) -> std::unique_ptr<NotchSurface> {
                auto panel = std::make_unique<NotchPanel>(model, x11_.get(), *engine_);
                connect(panel.get(), &QQuickWindow::frameSwapped, this, [this] {
                    if (!reportedFirstFrame_) {
                        reportedFirstFrame_ = true;
                        emit firstFrame();
                    }
                });
                return panel;
            },
            [] { return LyricsService::shared().showsOnNotch(); },
            [] { return Appearance::shared().bottomRadius(); },
            wiring_.get(),
            commandTargets_.get(),
        };
        coordinator_ = std::make_unique<NotchCoordinator>(std::move(environment));
        // What the notch's shape reads besides its own state.
        connect(&LyricsService::shared(), &LyricsService::showsOnNotchChanged, coordinator_.get(),
                &NotchCoordinator::refreshShapes);
        connect(&Appearance::shared(), &Appearance::cornersChanged, coordinator_.get(),
                &NotchCoordinator::refreshShapes);
    }
    return *coordinator_;
}

ActivityCenter& AppDelegate::activityCenter() {
    if (!activityCenter_) {
        approval_ = std::make_unique<ApprovalDialog>(*engine_);
        activityCenter_ = std::make_unique<ActivityCenter>(ActivityCenter::Environment{
            Clock::shared(),
            DefaultsStore::shared(),
            *approval_,
            [this](const TransientActivity& activity) { coordinator().showTransient(activity); },
            [](const std::string& path, ActivityTransport::Events events) {
                return std::make_unique<SocketTransport>(path, std::move(events));
            },
            OrletAPI::socketPath(),
            &ApprovalDialog::iconOf,
        });
    }
    return *activityCenter_;
}

LinuxHUD& AppDelegate::hud() {
    if (!hud_) {
        hud_ = std::make_unique<LinuxHUD>(
            Clock::shared(), DefaultsStore::shared(),
            [this](const TransientActivity& activity) { coordinator().showTransient(activity); },
            x11_ ? x11_->handle() : nullptr,
            [this] {
                if (x11_) {
                    x11_->pickUpQueued();
                }
            });
        if (x11_) {
            connect(
                x11_.get(), &X11Display::keyEvent, this,
                [this](unsigned int keycode, unsigned int state, bool pressed, unsigned long time) {
                    if (hud_) {
                        hud_->keyReceived(keycode, state, pressed, time);
                    }
                });
        }
    }
    return *hud_;
}

WeatherService& AppDelegate::weather() {
    if (!weather_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        weatherAPI_ = std::make_unique<WeatherAPI>(*network_, Clock::shared(),
                                                   WeatherAPI::endpointsFromEnvironment());
        location_ = QtLocationSource::create();
        weather_ = std::make_unique<WeatherService>(WeatherService::Environment{
            Clock::shared(),
            DefaultsStore::shared(),
            *weatherAPI_,
            *location_,
            [this](const TransientActivity& activity) { coordinator().showTransient(activity); },
            [] { return QLocale().measurementSystem() == QLocale::ImperialUSSystem; },
        });
    }
    return *weather_;
}

void AppDelegate::applicationDidFinishLaunching() {
    // No dock icon to hide: the notch windows carry no taskbar entry of their own.
    Preferences::registerDefaults(DefaultsStore::shared());
    Updates::shared().start();
    coordinator().start();
}

void AppDelegate::applicationWillTerminate() {
    if (coordinator_) {
        coordinator_->stop();
        // The services outlive the delegate: nothing of theirs may reach back into it.
        CalendarService::shared().showTransient = nullptr;
    }
}

void AppDelegate::open(const QStringList& urls) {
    for (const QString& text : urls) {
        // Compared as written: QUrl would lower-case the scheme.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon > 0 && QStringView(text).left(colon) == QLatin1String("orlet")) {
            coordinator().handle(QUrl(text));
        }
    }
}

} // namespace orlet
