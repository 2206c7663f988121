#pragma once

#include "DBusDaemon.h"
#include "QtTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace orlet::test {

// A session bus of the test's own, this process's connection to it, and the test interface
// of the stand-in peers started on it. Everything goes with the object.
class ShelfBus {
public:
    ShelfBus() = default;
    ~ShelfBus() {
        peer.reset();
        QDBusConnection::disconnectFromBus(name_);
    }
    ShelfBus(const ShelfBus&) = delete;
    ShelfBus& operator=(const ShelfBus&) = delete;

    bool ready() const { return !daemon.address().empty(); }
    QDBusConnection connection() const {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()), name_);
    }

    // Starts the python3-dbusmock template as the one peer; whether it owns `service`.
    bool start(const std::string& templatePath, const std::string& service,
               const std::vector<std::string>& options = {}) {
        peer = daemon.mock(templatePath, service, options);
        return peer != nullptr;
    }

    // A list the peer's test interface answers with; empty with a failure when it fails.
    QStringList list(const QString& service, const QString& path, const QString& method,
                     const QVariantList& arguments = {}) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, QStringLiteral("org.orlet.Test"), method);
        call.setArguments(arguments);
        const QDBusReply<QStringList> reply = connection().call(call);
        if (!reply.isValid()) {
            ADD_FAILURE() << method.toStdString() << ": " << reply.error().message().toStdString();
        }
        return reply.value();
    }

    DBusDaemon daemon;
    std::unique_ptr<BackgroundProcess> peer;

private:
    QString name_ = QStringLiteral("orlet-shelf-session");
};

} // namespace orlet::test
