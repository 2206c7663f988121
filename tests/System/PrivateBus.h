#pragma once

#include "DBusDaemon.h"

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orlet::test {

// A dbus-daemon of its own with this process's Qt connection to it, and the programs started on
// it; all of them are ended when this object goes, and should the test die they get SIGTERM.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return daemon_.address(); }
    // A connection of this process to the bus.
    QDBusConnection& connection() { return connection_; }

    // Starts `argv` with the bus as both its session and its system bus; its process id.
    pid_t launch(const std::vector<std::string>& argv);
    // Ends a program started by launch() and waits for it.
    void end(pid_t program);
    // Polls until `name` has an owner; whether it got one.
    bool waitForName(const QString& name);

private:
    DBusDaemon daemon_;
    std::vector<std::unique_ptr<BackgroundProcess>> programs_;
    QString connectionName_;
    QDBusConnection connection_{QString()};
};

} // namespace orlet::test
