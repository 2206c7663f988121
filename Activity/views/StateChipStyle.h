#pragma once

#include "Activity/QmlActivityState.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// What a row's state chip says and in which colour: `StateChipStyle.label(ActivityState.Done)`.
class StateChipStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString label(QmlActivityState::State state);
    static QColor color(QmlActivityState::State state);

    // QML hands the state over as its number; an unknown one reads as running.
    Q_INVOKABLE static QString labelOf(int state);
    Q_INVOKABLE static QColor colorOf(int state);
    // The capsule behind the label: the colour, faint.
    Q_INVOKABLE static QColor backgroundOf(int state);
    // Small bold capitals, spaced a little.
    Q_INVOKABLE static QFont font();
};

} // namespace orlet
