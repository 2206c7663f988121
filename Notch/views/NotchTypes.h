#pragma once

#include "Notch/NotchBackgroundStyle.h"
#include "Notch/NotchViewModel.h"
#include "Notch/QmlNotchAnimation.h"
#include "Notch/TransientViewModel.h"
#include "Platform/QmlNotch.h"

#include <QtQml/qqmlregistration.h>

// The notch's models and enumerations live in the logic library; the view module names them.
namespace orlet {

struct NotchViewModelType {
    Q_GADGET
    QML_FOREIGN(orlet::NotchViewModel)
    QML_NAMED_ELEMENT(NotchViewModel)
    QML_UNCREATABLE("Made by the notch's window controller")
};

struct TransientViewModelType {
    Q_GADGET
    QML_FOREIGN(orlet::TransientViewModel)
    QML_NAMED_ELEMENT(TransientViewModel)
    QML_UNCREATABLE("Owned by the notch's view model")
};

// Enumerations only: named like namespaces, so QML reads `Notch.Weather`.
namespace NotchEnumerations {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orlet::QmlNotch)
QML_NAMED_ELEMENT(Notch)
} // namespace NotchEnumerations

namespace NotchAnimationEnumerations {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orlet::QmlNotchAnimation)
QML_NAMED_ELEMENT(NotchAnimation)
} // namespace NotchAnimationEnumerations

namespace NotchLookEnumerations {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orlet::NotchBackgroundStyle)
QML_NAMED_ELEMENT(NotchLook)
} // namespace NotchLookEnumerations

} // namespace orlet
