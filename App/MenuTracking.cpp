/*
 * Watches the Show and Hide events of every QMenu through an application-wide event filter and
 * keeps the set of menus on screen. The callback fires only when that set goes from empty to
 * non-empty or back again.
 */
#include "App/MenuTracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <utility>

namespace orlet {

MenuTracking::MenuTracking(std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    QCoreApplication::instance()->installEventFilter(this);
}

MenuTracking::~MenuTracking() {
    // The application may already be gone when this object is destroyed.
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool MenuTracking::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
        qobject_cast<QMenu*>(watched) != nullptr) {
        update(watched, type == QEvent::Show);
    }
    // Never consumes the event, so menus behave as they would without the filter.
    return QObject::eventFilter(watched, event);
}

void MenuTracking::update(QObject* menu, bool shown) {
    const bool wasOpen = isOpen();
    if (shown && !shown_.contains(menu)) {
        shown_.insert(menu);
        // A menu deleted while on screen may never report being hidden.
        connect(menu, &QObject::destroyed, this, [this, menu] { update(menu, false); });
    } else if (!shown && shown_.remove(menu)) {
        disconnect(menu, &QObject::destroyed, this, nullptr);
    }
    // With two menus open, closing one fires nothing, and closing the last one fires false.
    if (isOpen() != wasOpen && changed_) {
        changed_(isOpen());
    }
}

} // namespace orlet
