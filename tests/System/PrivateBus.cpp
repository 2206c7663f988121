/*
 * Runs a private dbus-daemon for each PrivateBus with a named Qt connection to it, and keeps the
 * programs launched on it so that ending one, or destroying the bus, ends them.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <chrono>
#include <stdexcept>

namespace orlet::test {

PrivateBus::PrivateBus() {
    if (daemon_.address().empty()) {
        throw std::runtime_error("dbus-daemon gave no address");
    }
    // A counter gives every instance its own connection name, because Qt shares named connections
    // across the process.
    static int serial = 0;
    connectionName_ = QStringLiteral("orlet-test-bus-%1").arg(serial++);
    connection_ =
        QDBusConnection::connectToBus(QString::fromStdString(daemon_.address()), connectionName_);
}

PrivateBus::~PrivateBus() {
    // The member lets go of the named connection before disconnectFromBus drops it.
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
    // The programs on the bus first, the last started first; the daemon goes after them.
    while (!programs_.empty()) {
        programs_.pop_back();
    }
}

pid_t PrivateBus::launch(const std::vector<std::string>& argv) {
    programs_.push_back(daemon_.launch(argv));
    return programs_.back()->pid();
}

void PrivateBus::end(pid_t program) {
    // Erasing the owning pointer ends the program; an unknown pid erases nothing.
    std::erase_if(programs_, [program](const auto& process) { return process->pid() == program; });
}

bool PrivateBus::waitForName(const QString& name) {
    // Polls the bus's own registry for up to 20 seconds.
    return eventually([&] { return connection_.interface()->isServiceRegistered(name).value(); },
                      std::chrono::seconds(20));
}

} // namespace orlet::test
