// A window that takes file drops and prints each URL it receives on a line of its own:
// `DropTarget X Y WIDTH HEIGHT`. Says "ready" once it is on screen.
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QUrl>
#include <cstdio>

namespace {

class DropTarget : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(60, 160, 90));
    }

    // Prints "ready" on the first expose only; later exposures see `announced_` set, and the flush
    // lets a reader on a pipe see the line at once.
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !announced_) {
            announced_ = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }

    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A DragEnter event is also a QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only data carrying URLs is accepted; anything else is marked ignored.
            drag->setAccepted(drag->mimeData()->hasUrls());
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
            }
            // Returning true keeps the base class from handling a drag event, whether or not it
            // was accepted.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            for (const QUrl& url : drop->mimeData()->urls()) {
                // Prints the encoded form, so a space in a path shows as %20.
                std::printf("dropped %s\n", url.toEncoded().constData());
            }
            std::fflush(stdout);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QRasterWindow::event(event);
        }
    }

private:
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program name plus exactly four numbers; any other count exits with 2.
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: DropTarget X Y WIDTH HEIGHT\n");
        return 2;
    }
    DropTarget window;
    window.setTitle(QStringLiteral("DropTarget"));
    // toInt yields 0 for text that is not a number.
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(),
                       arguments[4].toInt());
    window.show();
    return app.exec();
}
