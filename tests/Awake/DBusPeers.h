#pragma once

#include "DBusDaemon.h"
#include "XDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>
#include <string>

namespace orlet::test {

// Waits on a real peer while the event loop delivers its answers.
inline bool settles(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return eventually(
        [&condition] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

// A D-Bus daemon of the test's own with this process's Qt connection to it; gone with the
// object.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& name) : name_(QString::fromStdString(name)) {}

    ~PrivateBus() { QDBusConnection::disconnectFromBus(name_); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ready() const { return !daemon_.address().empty(); }
    const std::string& address() const { return daemon_.address(); }
    // This process's connection to the bus.
    QDBusConnection connection() const {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon_.address()), name_);
    }

    // python3-dbusmock with a template, as the bus's system or session side says.
    std::unique_ptr<BackgroundProcess> mock(const std::string& templateName,
                                            const QString& serviceName) const {
        return daemon_.mock(templateName, serviceName.toStdString());
    }

private:
    QString name_;
    DBusDaemon daemon_;
};

} // namespace orlet::test
