#pragma once

#include "OrletKit/ActivityState.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace orlet {

// An activity's state as the views spell it: `ActivityState.Waiting`. QML reads only
// capitalised enumeration keys.
class QmlActivityState {
    Q_GADGET
    QML_NAMED_ELEMENT(ActivityState)
    QML_UNCREATABLE("Only the states of an activity")

public:
    enum class State { Running, Waiting, Done, Failed, Cancelled };
    Q_ENUM(State)
};

QmlActivityState::State toQml(ActivityState state);

} // namespace orlet
