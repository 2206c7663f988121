// The tray's application menu as the desktop's own menus draw it, with the keep-awake submenu
// beside it, keep-awake off and on: <out>/menubar-<state>.png, added to the gallery's index.
#include "App/SettingsNotchPreferences.h"
#include "App/WidgetMenu.h"
#include "Awake/KeepAwake.h"
#include "AwakeFakes.h"
#include "MenuBar/MenuBarContent.h"
#include "NoLoginItem.h"
#include "Notch/NotchCoordinator.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <cstdio>

namespace {

using namespace orlet;

// The menu and, to its right at the height of its entry, the submenu titled `open`.
QImage drawn(const Menu& entries, const QString& open) {
    // The menu is filled from the same entries the application uses, and adjustSize runs before
    // grab so the pixmap has the menu's final size.
    QMenu menu;
    WidgetMenu::fill(menu, entries);
    menu.adjustSize();
    const QPixmap main = menu.grab();
    QPixmap side;
    int top = 0;
    // If no submenu matches the title, side stays a null pixmap of width 0 and the picture is just
    // the menu. If several match, the last one wins.
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr && action->text() == open) {
            QMenu* submenu = action->menu();
            // Emitting aboutToShow lets a submenu that fills itself only when opened build its
            // entries before it is grabbed.
            emit submenu->aboutToShow();
            submenu->adjustSize();
            side = submenu->grab();
            // The submenu is placed at the height of its entry's row in the main menu.
            top = menu.actionGeometry(action).top();
        }
    }
    // A 2-pixel gap separates the two menus. For example, a 200×300 menu with a 180×120 submenu at
    // top 250 gives a 382×370 image.
    QImage image(main.width() + side.width() + 2, std::max(main.height(), top + side.height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x33, 0x33, 0x33));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, main);
    painter.drawPixmap(main.width() + 2, top, side);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform needs no display, and the fixed time zone and locale make times and
    // text come out the same on every machine.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "America/New_York", 1);
    tzset();
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);

    test::TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore store(QString::fromStdString((directory.path() / "defaults.json").string()));
    test::NoLoginItem loginItem;
    AppSettings settings(store, loginItem);
    SettingsNotchPreferences preferences(settings);
    test::FakeScreens screens;
    test::FakePointer pointer;
    NotchCoordinator coordinator(
        {clock,
         preferences,
         store,
         screens,
         pointer,
         [](NotchViewModel&, const DisplayInfo&) { return std::make_unique<test::FakeSurface>(); },
         {},
         {},
         {},
         nullptr,
         nullptr});
    // The process list is a fixed pair of running applications, so the keep-awake submenu always
    // lists the same apps.
    KeepAwake awake({clock, std::make_shared<test::FakePowerManagement>(),
                     std::make_shared<test::FakeProcessWatcher>(), [] {
                         return std::vector<RunningApp>{{4100, QStringLiteral("Firefox")},
                                                        {4200, QStringLiteral("Text Editor")}};
                     }});
    MenuBarContent content({coordinator, awake, [] {}, [] {}, {}});

    const QString off = QStringLiteral("menubar-keepawake-off.png");
    const QString on = QStringLiteral("menubar-keepawake-on.png");
    bool saved = drawn(content.items(), QStringLiteral("Keep Awake")).save(out + '/' + off);
    // Starting keep-awake for 3600 seconds renames its entry, so the second picture looks for the
    // submenu under the new title. content.items() is called again so the menu is rebuilt from the
    // new state.
    awake.startFor(3600);
    coordinator.setDemoLiveActivity(true);
    // The new save is on the left of &&, so it still runs when the first save failed, and an
    // earlier failure is kept.
    saved = drawn(content.items(), QStringLiteral("Keep Awake: On")).save(out + '/' + on) && saved;
    if (!saved) {
        std::fprintf(stderr, "gallery: cannot write the menu bar's pictures in %s\n",
                     qPrintable(out));
        return 1;
    }
    // After the views' own index, when there is one.
    QFile index(out + QStringLiteral("/index.html"));
    // Opened for appending so the views' index is kept. If it cannot be opened, the figures are
    // skipped and the program still exits with 0.
    if (index.open(QIODevice::Append)) {
        for (const QString& name : {off, on}) {
            // The caption drops the prefix and extension: "menubar-keepawake-off.png" becomes
            // "keepawake-off.png" and then "keepawake-off".
            index.write(QStringLiteral("<figure><img src=\"%1\"><figcaption>menubar · %2"
                                       "</figcaption></figure>\n")
                            .arg(name, name.section('-', 1).section('.', 0, 0))
                            .toUtf8());
        }
    }
    std::printf("gallery: the menu bar's menu in %s\n", qPrintable(out));
    return 0;
}
