/*
 * Starts programs that a test drives through their standard input and output, and a private D-Bus
 * session daemon built on one of them. Peer sets up a QProcess whose child leads its own process
 * group and gets SIGKILL when its parent dies. Peer gathers the child's output into a buffer as it
 * arrives, and when destroyed it sends SIGTERM to the whole group, then SIGKILL if the child has
 * not finished within five seconds. PrivateBus runs dbus-daemon as a Peer, keeps the first printed
 * line as the bus address, and hands out an environment that points at that bus.
 */
#pragma once

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace orlet::test {

// A program the test talks to through its standard input and output. It runs in a process
// group of its own, which goes with this object, and it dies with the test process.
class Peer {
public:
    Peer(const QString& program, const QStringList& arguments,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
        // Runs in the child between fork and exec: setpgid(0, 0) makes the child lead a new group
        // whose id equals its pid, which is why the destructor signals the negated pid to reach
        // grandchildren too, and PR_SET_PDEATHSIG kills it if the test process dies without
        // running destructors.
        process_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        // Output is only appended when the event loop delivers readyRead, so out() grows only
        // while the caller processes events, as waitForOut does through processUntil.
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { out_ += process_.readAllStandardOutput(); });
        process_.start();
    }
    ~Peer() {
        if (const qint64 pid = process_.processId(); pid > 0) {
            ::kill(-static_cast<pid_t>(pid), SIGTERM);
            if (!process_.waitForFinished(5000)) {
                ::kill(-static_cast<pid_t>(pid), SIGKILL);
                process_.waitForFinished(5000);
            }
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool started() { return process_.waitForStarted(10000); }
    void write(const QByteArray& line) { process_.write(line + "\n"); }
    void closeInput() { process_.closeWriteChannel(); }
    const QByteArray& out() const { return out_; }
    bool waitForOut(const QByteArray& text) {
        return processUntil([&] { return out_.contains(text); });
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray out_;
};

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus()
        : daemon_(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")}) {
        // --print-address=1 makes the daemon print its address on standard output; waiting for a
        // newline makes sure the whole first line has arrived before it is cut out and trimmed.
        if (daemon_.started() && daemon_.waitForOut("\n")) {
            address_ = QString::fromUtf8(daemon_.out()).section(QLatin1Char('\n'), 0, 0).trimmed();
        }
    }

    // Empty when the daemon could not start.
    const QString& address() const { return address_; }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return environment;
    }

private:
    Peer daemon_;
    QString address_;
};

} // namespace orlet::test
