/*
 * Picks the spring for a notch animation: close, pop and tab have their own, while open, header
 * fade, none and any value outside the switch all get the open spring.
 */
#include "Notch/views/NotchSprings.h"

#include "Style/views/Springs.h"

namespace orlet {

SpringParameters NotchSprings::of(QmlNotchAnimation::Animation animation) {
    switch (animation) {
    case QmlNotchAnimation::Animation::Close:
        return Springs::close();
    case QmlNotchAnimation::Animation::Pop:
        return Springs::pop();
    case QmlNotchAnimation::Animation::Tab:
        return Springs::tab();
    case QmlNotchAnimation::Animation::Open:
    case QmlNotchAnimation::Animation::HeaderFade:
    case QmlNotchAnimation::Animation::None:
        break;
    }
    return Springs::open();
}

} // namespace orlet
