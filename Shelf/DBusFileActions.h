#pragma once

#include "Shelf/FileActions.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace orlet {

// Opens files with the desktop's default handler and shows them through the file manager's
// org.freedesktop.FileManager1 on the session bus. When no file manager answers (none
// installed, none activatable, an error or no answer in time), the containing folder is opened
// with the default handler instead. Main thread only.
class DBusFileActions : public QObject, public FileActions {
    Q_OBJECT

public:
    // Hands a URL to the desktop's default handler; whether one took it.
    // The application passes QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl&)>;

    static constexpr int showItemsTimeoutMs = 10000;

    DBusFileActions(QDBusConnection sessionBus, Opener openUrl, QObject* parent = nullptr);

    void open(const QUrl& file) override;
    void showInFolder(const QUrl& file) override;

private:
    void openFolderOf(const QByteArray& path);
    void openWithDefault(const QUrl& url);

    QDBusConnection bus_;
    Opener openUrl_;
};

} // namespace orlet
