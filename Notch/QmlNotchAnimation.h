#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace orlet {

// Which animation the views apply to the notch's latest change, as they spell it:
// `NotchAnimation.Open`. QML reads only capitalised enumeration keys.
class QmlNotchAnimation {
    Q_GADGET
    QML_NAMED_ELEMENT(NotchAnimation)
    QML_UNCREATABLE("Only the animations of the notch")

public:
    enum class Animation { None, Open, Close, Pop, Tab, HeaderFade };
    Q_ENUM(Animation)
};

} // namespace orlet
