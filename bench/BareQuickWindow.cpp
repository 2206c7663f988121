// The yardstick for the notch's memory: a bare Qt Quick window of the same size, transparent,
// with one black rectangle, on the same renderer. An argument names another scene of the
// resources ("BareThinkingDot.qml": the rectangle with one animated dot; "BareOpenText.qml": the
// open notch's body with one text redrawn once a second).
// usage: BareQuickWindow [SCENE]
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QUrl>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    const QString scene = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bare.qml");
    view.setSource(QUrl(QStringLiteral("qrc:/bare/") + scene));
    view.resize(648, 224);
    view.show();
    return QGuiApplication::exec();
}
