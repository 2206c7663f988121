// The settings window's Tabs, Connections, Permissions and About panes as the desktop's theme
// draws them.
#include "Gallery.h"
#include "PaneScene.h"
#include "Settings/views/AboutPane.h"
#include "Settings/views/ConnectionsPane.h"
#include "Settings/views/ConnectionsPaneModel.h"
#include "Settings/views/PermissionsPane.h"
#include "Settings/views/PermissionsPaneModel.h"
#include "Settings/views/SettingsWindow.h"
#include "Settings/views/TabsPane.h"
#include "Settings/views/TabsPaneModel.h"

#include <QApplication>
#include <fstream>

namespace {

using namespace orlet;

// Fixes the pane to the settings window's width, sizes it to its hint, shows it and processes
// events so the layout settles. It then resizes to the height for that width, which can differ
// from the hint when text wraps, and processes events once more before grabbing.
QImage drawn(QWidget& pane) {
    pane.setFixedWidth(SettingsWindow::fixedWidth);
    pane.adjustSize();
    pane.resize(SettingsWindow::fixedWidth, pane.sizeHint().height());
    pane.show();
    QApplication::processEvents();
    pane.resize(SettingsWindow::fixedWidth, pane.heightForWidth(SettingsWindow::fixedWidth));
    QApplication::processEvents();
    return pane.grab().toImage();
}

QImage tabs(bool withCalendars) {
    test::PaneScene scene;
    scene.weather.setCity(QStringLiteral("Lisbon"));
    // The shelf tab is hidden, so the pane shows one tab switched off.
    scene.settings.setHiddenTabNames({QStringLiteral("shelf")});
    TabsPaneModel model({scene.settings,
                         scene.weather,
                         scene.defaults,
                         QStringLiteral("/home/ada"),
                         [](const QString& entry) -> std::optional<QString> {
                             if (entry.startsWith(QLatin1String("https"))) {
                                 return QStringLiteral("the server answered 404 Not Found");
                             }
                             return std::nullopt;
                         },
                         {}});
    if (withCalendars) {
        model.addCalendarSource(QStringLiteral("~/Calendars/family.ics"));
        model.addCalendarSource(QStringLiteral("https://calendar.example.com/team.ics"));
        model.addCalendarEmail(QStringLiteral("ada@example.com"));
    }
    TabsPane pane(model);
    return drawn(pane);
}

QImage connections(bool full) {
    // The full scene gets a JSON list of two applications, one allowed and one not. The empty
    // scene gets an empty byte array.
    test::PaneScene scene(
        full ? QByteArray(R"([{"id":"org.gnome.Terminal","name":"Terminal","allowed":true,
                               "bundlePath":"/usr/share/applications/org.gnome.Terminal.desktop"},
                              {"id":"cli.make","name":"make","allowed":false}])")
             : QByteArray());
    // Creates a tool's directory in the scene's home. The full state also adds a second tool's
    // settings file that holds a JSON array instead of an object.
    std::filesystem::create_directories(scene.home() / ".claude");
    if (full) {
        std::filesystem::create_directories(scene.home() / ".gemini");
        std::ofstream(scene.home() / ".gemini/settings.json") << "[\"not an object\"]";
    }
    ConnectionsPaneModel model({*scene.center, scene.home(), "/usr/libexec/orlet/orlet",
                                "/home/ada/Library/Application Support/Orlet/orlet.sock"});
    if (full) {
        // The center is started before two tools are marked connected.
        scene.center->start();
        model.setConnected(Connector::Tool::claude, true);
        model.setConnected(Connector::Tool::gemini, true);
    }
    ConnectionsPane pane(model);
    return drawn(pane);
}

QImage permissions() {
    test::PaneScene scene;
    using Readings = PermissionsPaneModel::Readings;
    PermissionsPaneModel model({scene.clipboard,
                                [] {
                                    // The readings are fixed, giving a mix of granted and missing
                                    // permissions.
                                    return Readings{true, false, Readings::Calendar::readable,
                                                    Readings::Location::notAsked, false};
                                },
                                PermissionsPaneModel::Desktop::gnome,
                                {},
                                {},
                                {}});
    PermissionsPane pane(model);
    return drawn(pane);
}

QImage about() {
    AboutPane pane(AboutPaneModel([] {}));
    return drawn(pane);
}

} // namespace

namespace orlet::gallery {

std::vector<State> settingsPaneStates() {
    // Builds each State with an empty size and no harness callback, then sets render, so these
    // panes are drawn by their own functions.
    const auto state = [](const char* view, const char* name, std::function<QImage()> render) {
        State drawn{QString::fromLatin1(view), QString::fromLatin1(name), {}, {}};
        drawn.render = std::move(render);
        return drawn;
    };
    return {
        state("settings-tabs", "default", [] { return tabs(false); }),
        state("settings-tabs", "calendars", [] { return tabs(true); }),
        state("settings-connections", "empty", [] { return connections(false); }),
        state("settings-connections", "connected-failing-apps", [] { return connections(true); }),
        state("settings-permissions", "mixed", [] { return permissions(); }),
        state("settings-about", "default", [] { return about(); }),
    };
}

} // namespace orlet::gallery
