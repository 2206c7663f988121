// The settings window: time from a request to the first paint of its pane, the first time
// (cold) and when opened again (warm), and the proportional memory it adds. Runs on the
// display of $DISPLAY, else offscreen.
#include "NotchPaneMakers.h"
#include "Settings/SettingsPanes.h"
#include "Settings/views/SettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

using namespace orlet;
using Pane = SettingsPanes::Pane;

namespace {

// Proportional set size of this process in kB.
long pssKB() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression pss(QStringLiteral("^Pss:\\s+(\\d+) kB"),
                                 QRegularExpression::MultilineOption);
    const auto match = pss.match(QString::fromLatin1(rollup.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// Reports when a widget has painted for the first time since arm().
class FirstPaint : public QObject {
public:
    void arm() {
        painted_ = false;
        timer_.start();
    }
    // Milliseconds from arm() to the end of the first paint, running the event loop meanwhile.
    double wait() {
        while (!painted_) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return elapsedMs_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
            watched->objectName().endsWith(QStringLiteral("Pane"))) {
            // After the pane's own paint: let it run first.
            watched->removeEventFilter(this);
            const bool result = watched->event(event);
            watched->installEventFilter(this);
            elapsedMs_ = static_cast<double>(timer_.nsecsElapsed()) / 1e6;
            painted_ = true;
            return result;
        }
        return false;
    }

private:
    QElapsedTimer timer_;
    bool painted_ = false;
    double elapsedMs_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    test::PaneServices services;
    bool allDisplays = false;
    bool demo = false;
    SettingsPanes panes(services.defaults);
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    // Let the platform settle before the baseline.
    QApplication::processEvents();
    const long before = pssKB();

    QElapsedTimer total;
    firstPaint.arm();
    auto window = std::make_unique<SettingsWindow>(panes);
    test::addNotchPanes(*window, services, allDisplays, demo);
    window->open();
    const double cold = firstPaint.wait();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    const long afterFirst = pssKB();

    double warm = 0;
    constexpr int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        window->close();
        QApplication::processEvents();
        firstPaint.arm();
        window->open();
        warm += firstPaint.wait();
    }
    struct PaneTime {
        Pane pane;
        const char* name;
        double ms;
    };
    PaneTime paneTimes[] = {
        {Pane::Appearance, "appearance", 0}, {Pane::System, "system", 0}, {Pane::HUD, "hud", 0}};
    for (PaneTime& p : paneTimes) {
        firstPaint.arm();
        window->showPane(p.pane);
        p.ms = firstPaint.wait();
    }
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    const long afterAll = pssKB();

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("first opening, request to first paint (cold): %.2f ms\n", cold);
    std::printf("opening again, request to first paint (warm, mean of %d): %.2f ms\n", rounds,
                warm / rounds);
    for (const PaneTime& p : paneTimes) {
        std::printf("first showing of %s: %.2f ms\n", p.name, p.ms);
    }
    std::printf("PSS before: %ld kB, after the first opening: %ld kB (+%ld), after four panes: "
                "%ld kB (+%ld)\n",
                before, afterFirst, afterFirst - before, afterAll, afterAll - before);
    return 0;
}
