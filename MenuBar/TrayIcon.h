#pragma once

#include "Platform/Clock.h"
#include "Platform/DelayedJob.h"

#include <QIcon>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace orlet {

class AppSettings;

// Orlet's icon in the desktop's tray, with the application menu, shown while the setting asks
// for it and the desktop has a tray. Where there is none (GNOME without its AppIndicator
// extension), it says so once and looks again now and then: a tray may start later.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    struct Environment {
        Clock& clock;
        AppSettings& settings;
        // Whether the desktop shows tray icons now; QSystemTrayIcon::isSystemTrayAvailable.
        std::function<bool()> available;
        // Puts the application menu's current entries into `menu`.
        std::function<void(QMenu& menu)> fillMenu;
    };

    static constexpr std::chrono::seconds recheckInterval{10};

    explicit TrayIcon(Environment environment, QObject* parent = nullptr);
    ~TrayIcon() override;

    bool isShown() const { return icon_ != nullptr; }
    // The icon and its menu while shown; nullptr otherwise.
    QSystemTrayIcon* icon() const { return icon_.get(); }
    QMenu* menu() const { return menu_.get(); }

    // The menu's entries changed: a shown menu is built again.
    void refresh();

    // Orlet's icon: the theme's "orlet" where installed, else the one built into the program.
    static QIcon appIcon();

signals:
    void shownChanged();

private:
    void update();

    Environment env_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    DelayedJob recheck_;
    bool toldMissing_ = false;
};

} // namespace orlet
