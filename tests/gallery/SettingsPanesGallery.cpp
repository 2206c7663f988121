// The settings window's Tabs, Connections, Permissions and About panes as the desktop's theme
// draws them: <out>/settings-<pane>-<state>.png, added to the gallery's index.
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
#include <QDir>
#include <QFile>
#include <cstdio>
#include <fstream>

namespace {

using namespace orlet;

struct Picture {
    QString name;
    QImage image;
};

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
    test::PaneScene scene(
        full ? QByteArray(R"([{"id":"org.gnome.Terminal","name":"Terminal","allowed":true,
                               "bundlePath":"/usr/share/applications/org.gnome.Terminal.desktop"},
                              {"id":"cli.make","name":"make","allowed":false}])")
             : QByteArray());
    std::filesystem::create_directories(scene.home() / ".claude");
    if (full) {
        std::filesystem::create_directories(scene.home() / ".gemini");
        std::ofstream(scene.home() / ".gemini/settings.json") << "[\"not an object\"]";
    }
    ConnectionsPaneModel model({*scene.center, scene.home(), "/usr/libexec/orlet/orlet",
                                "/home/ada/Library/Application Support/Orlet/orlet.sock"});
    if (full) {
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
                                    return Readings{true, false, Readings::Calendar::readable,
                                                    Readings::Location::notAsked, false};
                                },
                                PermissionsPaneModel::Desktop::gnome,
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

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);

    const std::vector<Picture> pictures{
        {QStringLiteral("settings-tabs-default.png"), tabs(false)},
        {QStringLiteral("settings-tabs-calendars.png"), tabs(true)},
        {QStringLiteral("settings-connections-empty.png"), connections(false)},
        {QStringLiteral("settings-connections-connected-failing-apps.png"), connections(true)},
        {QStringLiteral("settings-permissions-mixed.png"), permissions()},
        {QStringLiteral("settings-about-default.png"), about()},
    };
    QFile index(out + QStringLiteral("/index.html"));
    const bool indexed = index.open(QIODevice::Append);
    for (const Picture& picture : pictures) {
        if (!picture.image.save(out + QLatin1Char('/') + picture.name)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(picture.name));
            return 1;
        }
        if (indexed) {
            index.write(QStringLiteral("<figure><img src=\"%1\"><figcaption>%2</figcaption>"
                                       "</figure>\n")
                            .arg(picture.name, picture.name.chopped(4))
                            .toUtf8());
        }
    }
    std::printf("gallery: %zu settings panes in %s\n", pictures.size(), qPrintable(out));
    return 0;
}
