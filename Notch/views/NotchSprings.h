#pragma once

#include "Notch/QmlNotchAnimation.h"
#include "Style/views/SpringParameters.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The spring that carries the notch's latest change: open, close, a pop-up, a change of tab.
class NotchSprings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static orlet::SpringParameters of(orlet::QmlNotchAnimation::Animation animation);
};

} // namespace orlet
