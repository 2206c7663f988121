/*
 * Tracks whether KDE Connect's daemon reports a reachable, paired device, and sends local files to
 * one over the session bus. start watches the daemon's bus name and its device signals, which all
 * lead to refresh. refresh asks for the device list and updates available_; the counter question_
 * lets only the newest answer count. send turns files into canonical file URIs, asks for devices
 * the same way, and calls shareUrl on the first device's share object for each URI. Every call is
 * asynchronous and answered through a watcher that deletes itself.
 */
#include "Shelf/PhoneSender.h"

#include "Platform/Log.h"
#include "Shelf/FileDrop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace orlet {

PhoneSender::PhoneSender(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {}

void PhoneSender::start() {
    // A second call would add duplicate watchers and bus connections, so only the first call does
    // anything.
    if (watcher_) {
        return;
    }
    watcher_ =
        new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &PhoneSender::refresh);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &PhoneSender::daemonGone);
    // What KDE Connect 22.12 tells: devices appearing, going and changing reachability on the
    // daemon, and reachability and pairing on each device object.
    for (const char* signal :
         {"deviceAdded", "deviceRemoved", "deviceVisibilityChanged", "deviceListChanged"}) {
        bus_.connect(service, daemonPath, daemonInterface, QString::fromLatin1(signal), this,
                     SLOT(refresh()));
    }
    for (const char* signal : {"reachableChanged", "trustedChanged"}) {
        // The empty path matches these signals from every device object.
        bus_.connect(service, QString(), deviceInterface, QString::fromLatin1(signal), this,
                     SLOT(refresh()));
    }
    // The daemon may already be running with no change to report, so the state is asked for once
    // now.
    refresh();
}

void PhoneSender::refresh() {
    // Each ask gets a number. An answer arriving after a newer ask, or after the daemon left, is
    // dropped, so a slow reply cannot overwrite a newer state.
    const auto question = ++question_;
    askDevices([this, question](std::optional<QStringList> devices, const QString&) {
        if (question == question_) {
            // A daemon error counts as unavailable, the same as an empty list.
            setAvailable(devices && !devices->isEmpty());
        }
    });
}

void PhoneSender::daemonGone() {
    // Bumping the number discards any answer still in flight, so availability stays false.
    ++question_;
    setAvailable(false);
}

void PhoneSender::send(const QList<QUrl>& files) {
    QStringList uris;
    for (const QUrl& file : files) {
        if (const auto path = FileDrop::localPath(file)) {
            uris.push_back(QString::fromLatin1(FileDrop::fileUrl(*path).toEncoded()));
        } else {
            qCWarning(logApp()) << "Cannot send" << file.toString(QUrl::FullyEncoded)
                                << "to a phone because it is not a local file";
        }
    }
    if (uris.isEmpty()) {
        return;
    }
    // Devices are asked for again at send time; available_ is not consulted.
    askDevices([this, uris](std::optional<QStringList> devices, const QString& error) {
        if (!devices) {
            qCWarning(logApp()).noquote()
                << "Cannot send" << uris.join(QStringLiteral(", "))
                << "to a phone because KDE Connect's daemon did not answer (" + error + ")";
            return;
        }
        if (devices->isEmpty()) {
            qCWarning(logApp()).noquote() << "Cannot send" << uris.join(QStringLiteral(", "))
                                          << "to a phone because no paired device is reachable";
            return;
        }
        // Only the first reachable paired device receives the files, in whatever order the daemon
        // lists them.
        const QString sharePath = daemonPath + "/devices/" + devices->first() + "/share";
        // Each URI gets its own call, and a failed call is logged without stopping the others.
        for (const QString& uri : uris) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service, sharePath, shareInterface, "shareUrl");
            call.setAutoStartService(false);
            call << uri;
            auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, uri] {
                watcher->deleteLater();
                if (watcher->isError()) {
                    qCWarning(logApp())
                        << "KDE Connect did not take" << uri << watcher->error().message();
                }
            });
        }
    });
}

void PhoneSender::askDevices(
    std::function<void(std::optional<QStringList>, const QString& error)> done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, daemonPath, daemonInterface, "devices");
    // A daemon that is installed but not running stays that way.
    call.setAutoStartService(false);
    // The two booleans go out in the order the trailing comment names them.
    call << true << true; // onlyReachable, onlyPaired
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            done(std::nullopt, reply.error().name());
        } else {
            done(reply.value(), QString());
        }
    });
}

void PhoneSender::setAvailable(bool available) {
    // Only a real change emits.
    if (available_ != available) {
        available_ = available;
        emit availableChanged();
    }
}

} // namespace orlet
