// The weather tab created and destroyed many times in one window on the real display, as the
// open notch will do on every hover: PSS after the first and after the last, to show that
// nothing stays behind.
// usage: ViewChurn [COUNT]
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

double pssMegabytes() {
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return -1;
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

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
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
    const double first = pssMegabytes();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i < count; ++i) {
        cycle();
    }
    const double perView = static_cast<double>(timer.nsecsElapsed()) / 1e6 / (count - 1);
    engine.collectGarbage();
    QCoreApplication::processEvents();
    const double last = pssMegabytes();
    std::printf("weather tab view: PSS %.1f MB after 1, %.1f MB after %d (%+.1f MB); %.2f ms "
                "per create, draw and destroy\n",
                first, last, count, last - first, perView);
    return 0;
}
