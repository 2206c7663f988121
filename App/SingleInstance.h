#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace orlet {

// One Orlet per user session. A second start hands its URL arguments to the running one over a
// private local socket and exits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The most a second start may hand over: its URLs, one per line.
    static constexpr qint64 maxHandOffBytes = 64 * 1024;

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

    // The socket in the user's runtime folder; without one, in Orlet's own folder in the home
    // directory, never in a folder that others share.
    static QString defaultSocketPath();

    // True when another instance runs: it was given `urls` (possibly none) and the launcher's
    // startup-notification id of this start (empty for none), so that the window it shows for
    // this start ends the launcher's feedback and may take the focus.
    bool handOff(const QStringList& urls, const QByteArray& startupId = {});
    // Become the running instance; false when the socket cannot be taken.
    bool listen();

    // Told before onURLs or onStartWithoutURLs of the same start.
    std::function<void(const QByteArray& startupId)> onStartupId;
    std::function<void(const QStringList&)> onURLs;
    // Another start handed over nothing: the user started Orlet again from the launcher.
    std::function<void()> onStartWithoutURLs;

private:
    // The socket's folder belongs to this user alone; otherwise says why on the log.
    bool folderIsPrivate(const char* doing) const;

    QString path_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace orlet
