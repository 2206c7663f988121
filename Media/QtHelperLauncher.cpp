/*
 * Launches the helper host as a child process, with the library path as its only argument, and
 * passes its output, its exit and any failure to start on to the owner's event handlers. The
 * handlers are reached through a shared Reports block that the signal lambdas keep alive, so a
 * handler that destroys the process object still returns into valid state. The destructor
 * disconnects the signals, kills a running child, and defers deleting the QProcess while a handler
 * is still on the stack. The host and library paths are the launcher's folder joined with fixed
 * file names.
 */
#include "Media/QtHelperLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace orlet {
namespace {

// What the process's signal handlers share with their owner, which may go away while one of
// them runs.
struct Reports {
    HelperLauncher::Events events;
    // Counts the handlers executing right now; the destructor reads it to choose between deleting
    // the QProcess at once and deleting it later.
    int running = 0;
};

class QtHelperProcess : public HelperProcess {
public:
    QtHelperProcess(const QString& host, const QString& library, HelperLauncher::Events events)
        : process_(std::make_unique<QProcess>()), reports_(std::make_shared<Reports>()) {
        reports_->events = std::move(events);
        QProcess* process = process_.get();
        process->setProgram(host);
        process->setArguments({library});
        // Standard error is discarded, so only standard output reaches the received handler.
        process->setStandardErrorFile(QProcess::nullDevice());
        connections_[0] = QObject::connect(
            process, &QProcess::readyReadStandardOutput, [process, reports = reports_] {
                const QByteArray bytes = process->readAllStandardOutput();
                if (!bytes.isEmpty()) {
                    report(*reports, reports->events.received, bytes);
                }
            });
        connections_[1] = QObject::connect(
            process, &QProcess::finished,
            [reports = reports_](int code, QProcess::ExitStatus status) {
                // A crash gives no exit code, so the handler then receives nullopt.
                report(*reports, reports->events.exited,
                       status == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt);
            });
        // Queued: a failure must never reach the owner from inside launch().
        connections_[2] = QObject::connect(
            process, &QProcess::errorOccurred, process,
            [process, reports = reports_](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    report(*reports, reports->events.failedToStart, process->errorString());
                }
            },
            Qt::QueuedConnection);
        // Started only after all three connections exist, so no signal is emitted before its
        // handler is connected.
        process->start(QIODevice::ReadWrite);
    }

    ~QtHelperProcess() override {
        for (const QMetaObject::Connection& connection : connections_) {
            QObject::disconnect(connection);
        }
        if (process_->state() != QProcess::NotRunning) {
            process_->closeWriteChannel();
            // The child is killed after its input is closed, then waited for at most 1000 ms.
            process_->kill();
            process_->waitForFinished(1000);
        }
        // A process may not be deleted from inside one of its own signals.
        if (reports_->running > 0) {
            process_.release()->deleteLater();
        }
    }

    void write(const QByteArray& bytes) override {
        if (process_->state() != QProcess::NotRunning) {
            process_->write(bytes);
        }
    }

    void closeInput() override { process_->closeWriteChannel(); }
    void terminate() override { process_->terminate(); }

private:
    template <typename Handler, typename... Arguments>
    static void report(Reports& reports, const Handler& handler, Arguments&&... arguments) {
        // A copy: the handler may destroy the process object and with it the events.
        const Handler call = handler;
        // An empty handler means the owner does not listen for this event.
        if (!call) {
            return;
        }
        // The counter lives in the shared Reports, not in the process object, so the decrement
        // after the call stays valid even if the handler destroyed the process.
        ++reports.running;
        call(std::forward<Arguments>(arguments)...);
        --reports.running;
    }

    std::unique_ptr<QProcess> process_;
    std::shared_ptr<Reports> reports_;
    QMetaObject::Connection connections_[3];
};

} // namespace

QtHelperLauncher::QtHelperLauncher(QString folder) : folder_(std::move(folder)) {}

QString QtHelperLauncher::defaultFolder() {
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QFileInfo(program).absolutePath() +
                           QStringLiteral("/../libexec/orlet/OrletMedia"));
}

QString QtHelperLauncher::hostPath() const {
    return folder_ + QStringLiteral("/orlet-media");
}

QString QtHelperLauncher::libraryPath() const {
    return folder_ + QStringLiteral("/libOrletMedia.so");
}

bool QtHelperLauncher::isBundled() const {
    return !folder_.isEmpty() && QFileInfo(libraryPath()).isFile();
}

std::unique_ptr<HelperProcess> QtHelperLauncher::launch(Events events) {
    return std::make_unique<QtHelperProcess>(hostPath(), libraryPath(), std::move(events));
}

} // namespace orlet
