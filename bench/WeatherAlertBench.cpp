// The weather alert card's cost: the time to draw one frame of its 118 × 88 scene next to a bare
// painted item of the same size, and the process's CPU while the card is shown (its scene
// animating) and while it is hidden, next to one small animated rectangle, all in one run on the
// display given (run it under Xvfb).
// usage: WeatherAlertBench [SECONDS_PER_PHASE [KIND]] (0 seconds: the frame times only; KIND
// 0-7: that kind only)
#include "Platform/QmlWeatherAlert.h"
#include "Style/views/ViewEngine.h"
#include "Weather/views/WeatherAlertScene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The yardstick: a painted item that only fills itself.
class BarePainted : public QQuickPaintedItem {
public:
    void paint(QPainter* painter) override {
        painter->fillRect(boundingRect(), QColor(40, 30, 80));
    }
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU microseconds (of every thread: Qt's painter may hand work to its pool) per paint() into an
// image of the item's size, over `frames` frames.
double paintMicroseconds(QQuickPaintedItem& item, int frames,
                         const std::function<void(int)>& beforeFrame) {
    QImage image(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const double before = cpuSeconds();
    for (int n = 0; n < frames; ++n) {
        beforeFrame(n);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint(&painter);
    }
    return (cpuSeconds() - before) * 1e6 / frames;
}

// Runs the event loop for `seconds` and returns the process's CPU over it, in percent of a core.
double cpuPercentOver(double seconds) {
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return 100 * (cpuSeconds() - before) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;

    // One frame of the scene, for every kind, at times spread over a few flash periods.
    const double margin = orlet::WeatherAlertScene::margin();
    const QSizeF size(118 + 2 * margin, 88 + 2 * margin);
    constexpr int frames = 3000;
    BarePainted bare;
    bare.setSize(size);
    const double bareUs = paintMicroseconds(bare, frames, [](int) {});
    std::printf("one frame, %gx%g with its glow: bare painted item %.1f us\n", size.width(),
                size.height(), bareUs);
    double sum = 0;
    // A kind's number alone, for a profiler.
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    for (int k = 0; k < 8; ++k) {
        if (only >= 0 && k != only) {
            continue;
        }
        orlet::WeatherAlertScene scene;
        scene.setSize(size);
        scene.setKind(static_cast<orlet::QmlWeatherAlert::Kind>(k));
        const double us = paintMicroseconds(
            scene, frames, [&scene](int n) { scene.setOrigin(794149203.0 + n / 30.0); });
        sum += us;
        std::printf("  %-13s %7.1f us (%.1fx the bare item)\n",
                    qPrintable(orlet::WeatherAlert::rawValue(orlet::WeatherAlert::allKinds[k])), us,
                    us / bareUs);
    }
    std::printf("  mean          %7.1f us (%.1fx the bare item)\n", sum / 8, sum / 8 / bareUs);
    if (seconds <= 0) {
        return 0;
    }

    // The card on a window of the grown notch's size, next to one small animated rectangle.
    orlet::ViewEngine engine;
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(440, 156);
    window.show();
    const auto make = [&](const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Item.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (item == nullptr) {
            std::fprintf(stderr, "WeatherAlertBench: %s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        item->setSize(QSizeF(440, 156));
        item->setParentItem(window.contentItem());
        return std::unique_ptr<QQuickItem>(item);
    };

    cpuPercentOver(1); // the window settles
    {
        auto animated = make("import QtQuick\nItem { Rectangle { width: 18; height: 14; "
                             "color: 'white'; NumberAnimation on opacity { from: 0.2; to: 1; "
                             "duration: 600; loops: Animation.Infinite } } }\n");
        std::printf("CPU over %.0f s: one animated 18x14 rectangle %.2f %%\n", seconds,
                    cpuPercentOver(seconds));
    }
    {
        auto card = make("import Orlet.Weather\nWeatherAlertCard { kind: 1; "
                         "title: 'Thunderstorm'; timing: 'Now'; "
                         "advice: 'Stay indoors and away from windows'; place: 'Berlin'; "
                         "origin: 794149203; notchHeight: 24 }\n");
        auto* scene = card->findChild<orlet::WeatherAlertScene*>();
        int redraws = 0;
        QObject::connect(scene, &orlet::WeatherAlertScene::timeChanged, [&redraws] { ++redraws; });
        cpuPercentOver(1.5); // the grow-in spring comes to rest
        redraws = 0;
        const double shown = cpuPercentOver(seconds);
        std::printf("CPU over %.0f s: the weather alert card shown %.2f %%, %.1f scene redraws a "
                    "second\n",
                    seconds, shown, redraws / seconds);
        card->setVisible(false);
        redraws = 0;
        const double hidden = cpuPercentOver(seconds);
        std::printf("CPU over %.0f s: the card hidden %.2f %%, %d scene redraws, animating %s\n",
                    seconds, hidden, redraws, scene->isRunning() ? "yes" : "no");
    }
    return 0;
}
