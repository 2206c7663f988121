/*
 * Gives each test run its own home, config and runtime folders, and starts the application on an X
 * desktop with an environment built from them. Settings live in config/orlet/defaults.json. Unless
 * asFirstRun was called, every object written there is marked as having shown the welcome window.
 */
#include "OrletHome.h"

#include "Activity/ClientIdentifier.h"
#include "Platform/DefaultsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet::test {

OrletHome::OrletHome(Environment extra) : extra_(std::move(extra)) {
    // The runtime folder is created owner-only, as XDG_RUNTIME_DIR requires. The first write turns
    // "{}" into {"welcome.shown": true} while greeted_ is still set.
    std::filesystem::create_directories(runtime());
    ::chmod(runtime().c_str(), 0700);
    writeDefaults("{}");
}

std::filesystem::path OrletHome::apiSocket() const {
    return path() / "Library" / "Application Support" / "Orlet" / "orlet.sock";
}

void OrletHome::writeDefaults(const std::string& json) const {
    const std::filesystem::path config = path() / "config" / "orlet";
    std::filesystem::create_directories(config);
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // A test's own broken settings are written as they are.
    if (document.isObject() && greeted_) {
        QJsonObject settings = document.object();
        // Only added when absent, so a test that sets "welcome.shown" to false keeps its value.
        if (!settings.contains(QStringLiteral("welcome.shown"))) {
            settings.insert(QStringLiteral("welcome.shown"), true);
        }
        document.setObject(settings);
        std::ofstream(config / "defaults.json") << document.toJson().toStdString();
        return;
    }
    std::ofstream(config / "defaults.json") << json;
}

void OrletHome::asFirstRun() {
    // Cleared before writing so the empty settings go out unchanged, and later writes also leave
    // the welcome flag alone.
    greeted_ = false;
    writeDefaults("{}");
}

std::string OrletHome::allowHelper() const {
    // The helper is named after the first application among its ancestors, else by its path.
    const ClientIdentity self = ClientIdentifier::shared().identify(::getpid());
    // A "path:" identity is replaced by the canonical path of the helper binary; any other id is
    // used as identified.
    const std::string id = self.id.starts_with("path:")
                               ? "path:" + std::filesystem::canonical(ORLET_HELPER_PATH).string()
                               : self.id;
    const std::filesystem::path config = path() / "config" / "orlet";
    std::filesystem::create_directories(config);
    DefaultsStore store(QString::fromStdString((config / "defaults.json").string()));
    const QJsonArray apps{QJsonObject{
        {"id", QString::fromStdString(id)}, {"name", QStringLiteral("Tests")}, {"allowed", true}}};
    // The list is stored as a compact JSON string under "activity.apps".
    store.set(QStringLiteral("activity.apps"), QJsonDocument(apps).toJson(QJsonDocument::Compact));
    return id;
}

std::unique_ptr<BackgroundProcess> OrletHome::start(const XDesktop& desktop,
                                                    std::vector<std::string> arguments,
                                                    const Environment& extra) const {
    arguments.insert(arguments.begin(), ORLET_APP_PATH);
    Environment environment = extra;
    // With map-like insert, keys already present stay: per-call extra wins over the constructor's
    // extra, which wins over the shared environment. The two assignments below always override.
    environment.insert(extra_.begin(), extra_.end());
    const Environment shared = this->environment();
    environment.insert(shared.begin(), shared.end());
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["ORLET_REPORT_STARTUP"] = "1";
    return desktop.launch(arguments, environment);
}

Environment OrletHome::environment() const {
    Environment environment{{"HOME", path().string()},
                            {"XDG_CONFIG_HOME", (path() / "config").string()},
                            {"XDG_RUNTIME_DIR", runtime().string()},
                            {"PATH", "/usr/bin:/bin"}};
    // Inserted last, so these entries do not replace HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR or
    // PATH.
    environment.insert(extra_.begin(), extra_.end());
    return environment;
}

} // namespace orlet::test
