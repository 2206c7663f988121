#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A spring's parameters for QML's SpringAnimation:
// `SpringAnimation { spring: Springs.open.spring; damping: Springs.open.damping }`.
class SpringParameters {
    Q_GADGET
    QML_VALUE_TYPE(springParameters)
    Q_PROPERTY(double spring MEMBER spring)
    Q_PROPERTY(double damping MEMBER damping)
    Q_PROPERTY(double response MEMBER response)               ///< seconds
    Q_PROPERTY(double dampingFraction MEMBER dampingFraction) ///< 1 is critical

public:
    double spring = 0;
    double damping = 0;
    double response = 0;
    double dampingFraction = 0;

    bool operator==(const SpringParameters&) const = default;
};

} // namespace orlet
