/*
 * Maps each core activity state to the capitalised enumerator that the QML views read.
 */
#include "Activity/QmlActivityState.h"

namespace orlet {

QmlActivityState::State toQml(ActivityState state) {
    switch (state) {
    case ActivityState::running:
        return QmlActivityState::State::Running;
    case ActivityState::waiting:
        return QmlActivityState::State::Waiting;
    case ActivityState::done:
        return QmlActivityState::State::Done;
    case ActivityState::failed:
        return QmlActivityState::State::Failed;
    case ActivityState::cancelled:
        return QmlActivityState::State::Cancelled;
    }
    // Reached only for a value outside the named enumerators, which is then shown as running.
    return QmlActivityState::State::Running;
}

} // namespace orlet
