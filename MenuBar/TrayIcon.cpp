/*
 * Shows or hides the tray icon and its menu according to the showMenuBarIcon setting and the
 * tray's availability. update() runs at construction and on every change of the setting. While the
 * setting is on but no tray is available, it schedules itself again after recheckInterval. While
 * shown, the object owns a QMenu that fillMenu fills when created and again before each opening.
 * shownChanged fires only on a real change.
 */
#include "MenuBar/TrayIcon.h"

#include "Platform/Log.h"
#include "Settings/AppSettings.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace orlet {

TrayIcon::TrayIcon(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    connect(&env_.settings, &AppSettings::showMenuBarIconChanged, this, &TrayIcon::update);
    update();
}

TrayIcon::~TrayIcon() = default;

namespace {

// The installed icon theme's name for Orlet's icon (not a symbol of the symbol font).
constexpr char16_t themeName[] = u"orlet";

} // namespace

QIcon TrayIcon::appIcon() {
    return QIcon::fromTheme(QString::fromUtf16(themeName),
                            QIcon(QStringLiteral(":/orlet/icons/orlet.svg")));
}

void TrayIcon::refresh() {
    if (menu_ && env_.fillMenu) {
        env_.fillMenu(*menu_);
    }
}

void TrayIcon::update() {
    // Cancelling first keeps at most one recheck pending; a new one is scheduled below only if the
    // tray is still missing.
    recheck_.cancel();
    const bool wanted = env_.settings.showMenuBarIcon();
    // With the setting off, availability is not asked for at all. A missing callback counts as
    // unavailable.
    const bool available = wanted && env_.available && env_.available();
    if (wanted && !available) {
        // toldMissing_ is never reset, so the message is logged once per object.
        if (!toldMissing_) {
            toldMissing_ = true;
            qCInfo(logApp())
                << "No system tray: Orlet's menu opens with a right click on the notch";
        }
        recheck_ = env_.clock.schedule(recheckInterval, [this] { update(); });
    }
    // isShown() means icon_ is non-null, so this returns when nothing needs to change.
    if (available == isShown()) {
        return;
    }
    if (available) {
        menu_ = std::make_unique<QMenu>();
        // Built on opening too, so it reads the states of the moment.
        connect(menu_.get(), &QMenu::aboutToShow, this, &TrayIcon::refresh);
        refresh();
        icon_ = std::make_unique<QSystemTrayIcon>(appIcon());
        icon_->setToolTip(QStringLiteral("Orlet"));
        icon_->setContextMenu(menu_.get());
        icon_->show();
    } else {
        // The icon goes first, while the menu it uses as its context menu still exists.
        icon_.reset();
        menu_.reset();
    }
    emit shownChanged();
}

} // namespace orlet
