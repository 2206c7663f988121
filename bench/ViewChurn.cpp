// The weather tab created and destroyed many times in one window on the real display, as the
// open notch will do on every hover: PSS after the first and after the last, to show that
// nothing stays behind.
// usage: ViewChurn [COUNT]
#include "Style/views/ViewEngine.h"
#include "WeatherTabScene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

namespace {

struct Memory {
    double pss = 0;       ///< MB, this process's share of every page it maps
    double privateMB = 0; ///< MB, pages no other process shares: what a leak grows
};

Memory memory() {
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    Memory result;
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const double mb =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').front().toDouble() / 1024;
        if (line.startsWith("Pss:")) {
            result.pss = mb;
        } else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:")) {
            result.privateMB += mb;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;

    orlet::test::WeatherTabScene scene({});
    scene.fetchCity(QStringLiteral("Berlin"));

    orlet::ViewEngine engine;
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(648, 224);
    window.show();
    QQmlComponent component(&engine);
    component.setData("import Orlet.Weather\nWeatherView {}\n",
                      QUrl(QStringLiteral("qrc:/churn/WeatherView.qml")));

    auto cycle = [&] {
        QObject* object = component.createWithInitialProperties(scene.properties());
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item == nullptr) {
            std::fprintf(stderr, "ViewChurn: %s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        item->setSize(QSizeF(532, 142));
        item->setParentItem(window.contentItem());
        window.grabWindow(); // drawn once, as the user would see it
        delete item;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    cycle();
    engine.collectGarbage();
    const Memory first = memory();
    // The engine's and the font's caches fill during the first cycles; growth after that is a
    // leak.
    constexpr int warmUp = 100;
    for (int i = 1; i < warmUp; ++i) {
        cycle();
    }
    engine.collectGarbage();
    const Memory warm = memory();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        cycle();
    }
    const double perView = static_cast<double>(timer.nsecsElapsed()) / 1e6 / count;
    engine.collectGarbage();
    QCoreApplication::processEvents();
    const Memory last = memory();
    std::printf("weather tab view: PSS %.1f MB after 1, %.1f MB after %d, %.1f MB after %d more; "
                "private memory %.1f, %.1f, %.1f MB (%+.2f MB over the last %d); %.2f ms per "
                "create, draw and destroy\n",
                first.pss, warm.pss, warmUp, last.pss, count, first.privateMB, warm.privateMB,
                last.privateMB, last.privateMB - warm.privateMB, count, perView);
    return 0;
}
