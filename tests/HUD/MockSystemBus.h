#pragma once

#include "DBusDaemon.h"
#include "XDesktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace orlet::test {

// One method of a mocked object: its name, argument and result signatures and the Python
// that runs when it is called.
struct MockMethod {
    QString name;
    QString in;
    QString out;
    QString code;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const MockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, MockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

} // namespace orlet::test

Q_DECLARE_METATYPE(orlet::test::MockMethod)

namespace orlet::test {

// A bus daemon of the test's own in place of the system bus, with python3-dbusmock playing
// the system's services on it. The daemon and every mock end with the object; the code under
// test gets connections of its own through connect().
class MockSystemBus {
public:
    static inline const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

    MockSystemBus() {
        qDBusRegisterMetaType<MockMethod>();
        qDBusRegisterMetaType<QList<MockMethod>>();
        if (!daemon_.address().empty()) {
            control_ = std::make_unique<QDBusConnection>(connect());
        }
    }

    ~MockSystemBus() {
        control_.reset();
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        // The mocks before the daemon they talk to.
        mocks_.clear();
    }

    MockSystemBus(const MockSystemBus&) = delete;
    MockSystemBus& operator=(const MockSystemBus&) = delete;

    bool ready() const { return control_ && control_->isConnected(); }
    const std::string& address() const { return daemon_.address(); }
    const std::filesystem::path& directory() const { return daemon_.directory(); }

    // A new connection of this process to the bus.
    QDBusConnection connect() {
        const QString name = QStringLiteral("orlet-mock-system-%1").arg(serial_++);
        names_.push_back(name);
        return QDBusConnection::connectToBus(QString::fromStdString(daemon_.address()), name);
    }

    // Starts the dbusmock template `name` (its calls logged to a file of its own); whether
    // `service` came up on the bus.
    bool start(const std::string& name, const QString& service) {
        mocks_[name] = daemon_.mock(name, service.toStdString(), {"--logfile", logPath(name)});
        return mocks_[name] != nullptr;
    }

    // Everything the mock `name` was asked, one line per call.
    std::string log(const std::string& name) const {
        QFile file(QString::fromStdString(logPath(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // A method call that must succeed; its reply.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = control_->call(message);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }

    // The mock's own control methods on `path`.
    QDBusMessage mock(const QString& service, const QString& path, const QString& method,
                      const QVariantList& arguments = {}) {
        return call(service, path, mockInterface, method, arguments);
    }

    void addObject(const QString& service, const QString& parent, const QString& path,
                   const QString& interface, const QVariantMap& properties,
                   const QList<MockMethod>& methods = {}) {
        mock(service, parent, QStringLiteral("AddObject"),
             {path, interface, properties, QVariant::fromValue(methods)});
    }

    void emitSignal(const QString& service, const QString& path, const QString& interface,
                    const QString& name, const QString& signature, const QVariantList& arguments) {
        QVariantList wrapped;
        for (const QVariant& argument : arguments) {
            wrapped << QVariant::fromValue(QDBusVariant(argument));
        }
        mock(service, path, QStringLiteral("EmitSignal"), {interface, name, signature, wrapped});
    }

private:
    std::string logPath(const std::string& name) const {
        return (daemon_.directory() / (name + ".log")).string();
    }

    static inline int serial_ = 0;
    DBusDaemon daemon_;
    std::vector<QString> names_;
    std::unique_ptr<QDBusConnection> control_;
    std::map<std::string, std::unique_ptr<BackgroundProcess>> mocks_;
};

} // namespace orlet::test
