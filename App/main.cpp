#include "App/AppDelegate.h"
#include "App/SessionBusAddress.h"
#include "App/SignalWatcher.h"
#include "App/SingleInstance.h"
#include "App/StartupNotification.h"
#include "MenuBar/TrayIcon.h"
#include "OrletKit/BuildInfo.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Settings/AppSettings.h"
#include "Settings/AutostartLoginItem.h"
#include "System/SystemReport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/resource.h>

namespace {

constexpr const char* usage =
    R"(usage: orlet-app [URL…]
       orlet-app --sample-system | --version | --help

Orlet, a notch at the top of the screen for what is playing, your system and your agents.

  URL…             orlet:// commands, for example orlet://tab/weather or
                   orlet://settings/connections; handed to the running Orlet when there is
                   one, which then keeps running alone
  --sample-system  print what the system monitor reads, for bug reports, and exit
  --version        print the version and git revision, and exit
  -h, --help       print this help, and exit

The command-line helper "orlet" connects coding agents and zsh; see orlet(1).
)";

// Every activity client holds a descriptor; the soft limit (often 1,024) would let a few
// hundred idle ones turn the rest away. Nothing here uses select(), so the hard limit is safe.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            qCWarning(orlet::logApp(), "Cannot raise the limit on open files: %s",
                      std::strerror(errno));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Names and texts from other programs end up in the log.
    orlet::escapeLoggedText();
    raiseDescriptorLimit();
    // Before Qt, GLib or any service looks for the session bus.
    orlet::SessionBusAddress::apply();
    // Answered without a display; the diagnostic for bug reports leaves a running copy alone.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--version") {
            std::printf("%s\n", orlet::BuildInfo::versionLine("Orlet").c_str());
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == "--sample-system") {
            QCoreApplication core(argc, argv);
            orlet::AutostartLoginItem login(orlet::AutostartLoginItem::defaultFolder(),
                                            QCoreApplication::applicationFilePath());
            const orlet::AppSettings settings(orlet::DefaultsStore::shared(), login);
            return orlet::SystemReport::run(settings.sampleInterval());
        }
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A small transparent overlay: the software renderer needs no GL context per display and a
    // fraction of the memory; QT_QUICK_BACKEND still chooses another.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // Wayland lets no ordinary window place itself at the top of the screen or watch the pointer
    // elsewhere: with XWayland the windows live on the X11 side, and the notch panels choose
    // for themselves (layer shell where the compositor offers it, X11 otherwise).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // Our own diagnostics stay quiet unless asked for with QT_LOGGING_RULES.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brambleowl.orlet.*.debug=false"));
    // Read before Qt takes it from the environment: a start handed over passes it on.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlet"));
    QApplication::setDesktopFileName(QStringLiteral("orlet"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window, the tray and the About pane show it.
    QApplication::setWindowIcon(orlet::TrayIcon::appIcon());

    const QStringList urls = QApplication::arguments().mid(1);
    orlet::SingleInstance instance(orlet::SingleInstance::defaultSocketPath());
    if (instance.handOff(urls, startupId)) {
        return 0;
    }

    orlet::AppDelegate delegate;
    instance.onStartupId = [](const QByteArray& id) { orlet::StartupNotification::setPending(id); };
    instance.onURLs = [&delegate](const QStringList& given) {
        delegate.open(given);
        orlet::StartupNotification::finish();
    };
    instance.onStartWithoutURLs = [&delegate] {
        delegate.startedAgain();
        orlet::StartupNotification::finish();
    };
    instance.listen();

    orlet::SignalWatcher watcher;
    QObject::connect(&watcher, &orlet::SignalWatcher::terminationRequested, &application,
                     [](int) { QApplication::quit(); });
    QObject::connect(&application, &QApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    if (qEnvironmentVariableIsSet("ORLET_REPORT_STARTUP")) {
        QObject::connect(&delegate, &orlet::AppDelegate::firstFrame, &delegate, [&sinceStart] {
            std::fprintf(stderr, "orlet: first frame after %lld ms\n",
                         static_cast<long long>(sinceStart.elapsed()));
        });
    }

    delegate.applicationDidFinishLaunching();
    delegate.open(urls);
    return QApplication::exec();
}
