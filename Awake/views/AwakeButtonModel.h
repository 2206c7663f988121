#pragma once

#include "Platform/Menu.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace orlet {

class KeepAwake;

// The open notch's cup: keep-awake on or off at a click, and what it says on hover.
class AwakeButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application from the keep-awake service")
    // clang-format off
    Q_PROPERTY(bool on READ isOn NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed) ///< filled while on
    Q_PROPERTY(QColor color READ color NOTIFY changed) ///< amber while on, dimmed white while off
    Q_PROPERTY(QString help READ help NOTIFY changed) ///< the tooltip
    // clang-format on

public:
    explicit AwakeButtonModel(KeepAwake& keepAwake, QObject* parent = nullptr);

    bool isOn() const;
    QString symbol() const;
    QColor color() const;
    QString help() const;

    // Off when on; on until turned off when off.
    Q_INVOKABLE void toggle();
    // The right click: the keep-awake entries, as a menu at the pointer.
    Q_INVOKABLE void showMenu();

    // Shows a menu at the pointer; set by the application. Unset, a right click does nothing.
    std::function<void(const Menu&)> popupMenu;

signals:
    void changed();

private:
    KeepAwake& keepAwake_;
};

} // namespace orlet
