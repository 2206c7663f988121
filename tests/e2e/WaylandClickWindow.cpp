// A plain native Wayland window that fills what the compositor gives it and prints where each
// press lands, in its own coordinates: what lies below the notch in the tests. With --fill it
// asks for the whole output, undecorated, where the compositor would place it otherwise.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace {

class ClickWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    }
    void mousePressEvent(QMouseEvent* event) override {
        std::printf("press %d %d\n", event->position().toPoint().x(),
                    event->position().toPoint().y());
        std::fflush(stdout);
    }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed()) {
            std::printf("shown %d %d\n", width(), height());
            std::fflush(stdout);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ClickWindow window;
    window.setTitle(QStringLiteral("click-window"));
    window.resize(400, 300);
    if (application.arguments().contains(QStringLiteral("--fill"))) {
        window.setFlag(Qt::FramelessWindowHint);
        window.showFullScreen();
    } else {
        window.show();
    }
    return QGuiApplication::exec();
}
