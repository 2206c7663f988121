// One animated wing piece in a notch-sized window, measuring its own CPU time and frames, next
// to a bare Qt Quick window animating one 18 x 14 item the same way. Driven by
// wing-animation.sh, which runs them side by side on one X server.
// usage: WingAnimation bare|waveform|steam|wisps|timer SECONDS [--hz N]
//   --hz N: animation time advances N times a second instead of on every frame of Qt's timer.
#include "Platform/SystemClock.h"
#include "Style/views/ViewEngine.h"
#include "Today/FocusTimer.h"
#include "Today/views/TimerWingModel.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Animation time that advances on a timer of its own, at a lower rate than Qt's 60 a second.
class SlowDriver : public QAnimationDriver {
public:
    explicit SlowDriver(int hz) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1000 / hz);
        QObject::connect(&timer_, &QTimer::timeout, [this] { advance(); });
    }
    qint64 elapsed() const override { return clock_.isValid() ? clock_.elapsed() : 0; }

protected:
    void start() override {
        clock_.start();
        timer_.start();
        QAnimationDriver::start();
    }
    void stop() override {
        timer_.stop();
        QAnimationDriver::stop();
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
};

// The notch body as the bare window draws it, with the piece where the right wing goes.
const char* scene(const char* piece) {
    if (std::strcmp(piece, "waveform") == 0) {
        return "import QtQuick\nimport Orlet.Media\n"
               "Item { Rectangle { color: 'black'; x: 223; width: 202; height: 24 }\n"
               "  WaveformView { x: 393; y: 5; width: 18; height: 14; animating: true } }\n";
    }
    if (std::strcmp(piece, "steam") == 0) {
        return "import QtQuick\nimport Orlet.Awake\n"
               "Item { Rectangle { color: 'black'; x: 223; width: 202; height: 24 }\n"
               "  SteamCupView { x: 235; y: 1; width: 18; height: 22; animating: true } }\n";
    }
    if (std::strcmp(piece, "timer") == 0) {
        return "import QtQuick\nimport Orlet.Today\n"
               "Item { required property TimerWingModel timer\n"
               "  Rectangle { color: 'black'; x: 223; width: 202; height: 24 }\n"
               "  TimerCountdownText { x: 380; y: 4; width: 40; model: parent.timer } }\n";
    }
    if (std::strcmp(piece, "wisps") == 0) {
        return "import QtQuick\nimport Orlet.Awake\n"
               "Item { Rectangle { color: 'black'; x: 223; width: 202; height: 24 }\n"
               "  SteamWisps { x: 235; y: 1; width: 18; height: 22; animating: true } }\n";
    }
    // One bar of the waveform, animated as QML does it.
    return "import QtQuick\n"
           "Item { Rectangle { color: 'black'; x: 223; width: 202; height: 24 }\n"
           "  Rectangle { x: 393; y: 5; width: 18; height: 14; color: 'white'\n"
           "    transform: Scale { id: s; origin.y: 7; yScale: 0.25 }\n"
           "    SequentialAnimation { running: true; loops: Animation.Infinite\n"
           "      NumberAnimation { target: s; property: 'yScale'; to: 1; duration: 420;"
           " easing.type: Easing.InOutQuad }\n"
           "      NumberAnimation { target: s; property: 'yScale'; to: 0.25; duration: 420;"
           " easing.type: Easing.InOutQuad } } } }\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: WingAnimation bare|waveform|steam|wisps|timer SECONDS [--hz N]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    const char* piece = argv[1];
    const int seconds = std::atoi(argv[2]);
    const int hz = argc > 4 && std::strcmp(argv[3], "--hz") == 0 ? std::atoi(argv[4]) : 0;
    std::unique_ptr<SlowDriver> driver;
    if (hz > 0) {
        driver = std::make_unique<SlowDriver>(hz);
        driver->install();
    }

    // The bare window is plain Qt Quick; the pieces need their modules.
    const bool bare = std::strcmp(piece, "bare") == 0;
    std::unique_ptr<QQmlEngine> engine =
        bare ? std::make_unique<QQmlEngine>() : std::make_unique<orlet::ViewEngine>();
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setColor(Qt::transparent);
    window.resize(648, 224);
    // The timer runs 25 minutes on the real clock.
    orlet::SystemClock clock;
    orlet::FocusTimer timer({clock, {}});
    orlet::TimerWingModel timerWing(timer, clock);
    timer.startMinutes(25);
    QQmlComponent component(engine.get());
    component.setData(scene(piece), QUrl(QStringLiteral("qrc:/bench/Wing.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        std::strcmp(piece, "timer") == 0
            ? QVariantMap{{QStringLiteral("timer"), QVariant::fromValue(&timerWing)}}
            : QVariantMap{}));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (item == nullptr) {
        std::fprintf(stderr, "WingAnimation: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    item->setSize(QSizeF(648, 224));
    item->setParentItem(window.contentItem());
    window.show();

    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // Start-up work is over after a few seconds; then the run is measured.
    double startCPU = 0;
    int startFrames = 0;
    QTimer::singleShot(3000, [&] {
        startCPU = cpuSeconds();
        startFrames = frames;
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpu = cpuSeconds() - startCPU;
            std::printf("%-9s %-13s CPU %.2f %% of one core over %d s, %.1f frames a second\n",
                        piece,
                        qPrintable(hz > 0 ? QStringLiteral("ticks=%1Hz").arg(hz)
                                          : QStringLiteral("ticks=Qt's")),
                        100 * cpu / seconds, seconds, double(frames - startFrames) / seconds);
            std::fflush(stdout);
            QGuiApplication::quit();
        });
    });
    return QGuiApplication::exec();
}
