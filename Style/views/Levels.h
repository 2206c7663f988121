#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// How much of a level bar is filled: `Levels.fill(1.3)` is a full bar.
class Levels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The fraction of the bar's width the fill covers: `fraction` clamped to 0…1; at or below 0
    // (or not a number) no fill.
    Q_INVOKABLE static double fill(double fraction);
};

} // namespace orlet
