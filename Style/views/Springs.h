#pragma once

#include "Style/Spring.h"
#include "Style/views/SpringParameters.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The springs of the views as QML's SpringAnimation takes them: the notch's named four and any
// other by its response and damping fraction, `Springs.of(0.15, 1.0)`.
class Springs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(orlet::SpringParameters open READ open CONSTANT)
    Q_PROPERTY(orlet::SpringParameters close READ close CONSTANT)
    Q_PROPERTY(orlet::SpringParameters pop READ pop CONSTANT)
    Q_PROPERTY(orlet::SpringParameters tab READ tab CONSTANT)

public:
    using QObject::QObject;

    static SpringParameters parameters(const Spring& spring);

    static SpringParameters open() { return parameters(Spring::open); }
    static SpringParameters close() { return parameters(Spring::close); }
    static SpringParameters pop() { return parameters(Spring::pop); }
    static SpringParameters tab() { return parameters(Spring::tab); }

    // A response that is not positive, or a negative damping fraction, gives a warning and
    // parameters that reach the target in one step.
    Q_INVOKABLE orlet::SpringParameters of(double response, double dampingFraction) const;
};

} // namespace orlet
