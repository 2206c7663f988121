// A window that drags the files named on its command line out as soon as a button goes down on
// it, as a file manager would: `DragSource X Y FILE...`. Says "ready" once it is on screen and
// how the drag ended.
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class DragSource : public QRasterWindow {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 120, 200));
    }

    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !announced_) {
            announced_ = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }

    void mousePressEvent(QMouseEvent*) override {
        // The drag runs its own loop; starting it from the press handler would hold the press.
        QTimer::singleShot(0, this, [this] {
            // The target asks for the data after the drop, when this drag has ended: the window
            // keeps it until the next one.
            if (last_ != nullptr) {
                last_->deleteLater();
            }
            auto* drag = new QDrag(this);
            last_ = drag;
            auto* data = new QMimeData;
            data->setUrls(urls_);
            drag->setMimeData(data);
            const Qt::DropAction action = drag->exec(Qt::CopyAction);
            std::printf("ended %s\n", action == Qt::IgnoreAction ? "ignored" : "accepted");
            std::fflush(stdout);
        });
    }

private:
    QList<QUrl> urls_;
    QPointer<QDrag> last_;
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: DragSource X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& file : arguments.mid(3)) {
        urls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    }
    DragSource window(urls);
    window.setTitle(QStringLiteral("DragSource"));
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 120, 80);
    window.show();
    return app.exec();
}
