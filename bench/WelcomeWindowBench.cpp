// The welcome window's cold show: time from show() to its first paint, and the process's PSS
// before and after. Run on the display at hand (xvfb-run for a virtual one); offscreen without.
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Style/SymbolFonts.h"
#include "Welcome/views/WelcomeView.h"
#include "Welcome/views/WelcomeWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Proportional set size in KiB, from the kernel's summary of the process's mappings.
long pssKilobytes() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer& timer) : timer_(timer) {}
    qint64 nanoseconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && nanoseconds < 0) {
            nanoseconds = timer_.nsecsElapsed();
            // After this paint reaches the screen.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer& timer_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QTemporaryDir directory;
    orlet::ManualClock clock;
    orlet::DefaultsStore defaults(directory.filePath(QStringLiteral("defaults.json")), clock);
    orlet::WelcomeWindow welcome({defaults, nullptr, {}});
    // The running application has the symbol font from its notch views already; "--cold" counts
    // its registration too.
    const bool cold = QApplication::arguments().contains(QStringLiteral("--cold"));
    if (!cold) {
        orlet::SymbolFonts::registerFonts();
    }
    // Let the application settle before measuring.
    QTimer::singleShot(200, &application, &QCoreApplication::quit);
    QApplication::exec();

    const long before = pssKilobytes();
    QElapsedTimer timer;
    FirstPaint paint(timer);
    application.installEventFilter(&paint);
    timer.start();
    welcome.show();
    QApplication::exec();
    const long after = pssKilobytes();
    std::printf("platform %s%s: show to first paint %.2f ms; PSS %ld KiB before, %ld KiB with the "
                "window (+%ld KiB)\n",
                qPrintable(QApplication::platformName()), cold ? " (cold)" : "",
                double(paint.nanoseconds) / 1e6, before, after, after - before);
    return paint.nanoseconds < 0 ? 1 : 0;
}
