/*
 * Owns the Services graph and drives it through the application's lifetime. Launch registers
 * defaults, then starts the updater, the coordinator, the tray and the first-run welcome.
 * Termination stops the coordinator, and incoming URLs with the "orlet" scheme go to the
 * coordinator.
 */
#include "App/AppDelegate.h"

#include "App/Services.h"
#include "App/Updates.h"
#include "Notch/NotchCoordinator.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Preferences.h"
#include "Welcome/views/WelcomeWindow.h"

#include <QUrl>

namespace orlet {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), services_(std::make_unique<Services>()) {
    connect(services_.get(), &Services::firstFrame, this, &AppDelegate::firstFrame);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // No dock icon to hide: the notch windows carry no taskbar entry of their own.
    Preferences::registerDefaults(DefaultsStore::shared());
    services_->updates().start();
    services_->coordinator().start();
    services_->startTray();
    services_->welcome().showIfFirstRun();
}

void AppDelegate::applicationWillTerminate() {
    services_->coordinator().stop();
}

void AppDelegate::startedAgain() {
    // When a tray icon is shown, a second start does nothing.
    if (!services_->trayShown()) {
        services_->openSettings();
    }
}

void AppDelegate::open(const QStringList& urls) {
    for (const QString& text : urls) {
        // Compared as written: QUrl would lower-case the scheme.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon > 0 && QStringView(text).left(colon) == QLatin1String("orlet")) {
            services_->coordinator().handle(QUrl(text));
        }
    }
}

} // namespace orlet
