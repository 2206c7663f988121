#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>
#include <cstdint>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace orlet {

// "Send to Phone" through KDE Connect's daemon (org.kde.kdeconnect on the session bus): files
// go to a reachable paired device through its share plugin. The daemon is never started from
// here; it is used only while it runs. Main thread only.
class PhoneSender : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One sender, made by the application")
    // clang-format off
    Q_PROPERTY(bool available READ available NOTIFY availableChanged) ///< the daemon runs and at least one paired device is reachable; false until the daemon answered
    // clang-format on

public:
    static inline const QString service = QStringLiteral("org.kde.kdeconnect");
    static inline const QString daemonPath = QStringLiteral("/modules/kdeconnect");
    static inline const QString daemonInterface = QStringLiteral("org.kde.kdeconnect.daemon");
    static inline const QString deviceInterface = QStringLiteral("org.kde.kdeconnect.device");
    static inline const QString shareInterface = QStringLiteral("org.kde.kdeconnect.device.share");

    explicit PhoneSender(QDBusConnection sessionBus, QObject* parent = nullptr);

    // Watches the daemon and its devices from now on.
    void start();

    bool available() const { return available_; }

    // Shares each local file once with the first reachable paired device, as the daemon lists
    // them at the time of the call. Without the daemon or a device nothing is sent, and the log
    // says why; other URLs are skipped with a log line.
    Q_INVOKABLE void send(const QList<QUrl>& files);

signals:
    void availableChanged();

private slots:
    void refresh();
    void daemonGone();

private:
    // The daemon's reachable paired devices, or none when it did not answer.
    void askDevices(std::function<void(std::optional<QStringList>, const QString& error)> done);
    void setAvailable(bool available);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr; ///< a child, once started
    bool available_ = false;
    // Answers to earlier questions are dropped: only the latest says what is true now.
    std::uint64_t question_ = 0;
};

} // namespace orlet
