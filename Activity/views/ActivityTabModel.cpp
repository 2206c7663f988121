/*
 * Wraps the center's active and recent lists in row models and tracks whether both lists are
 * empty, which decides when the tab's placeholder shows. Emptiness is cached in empty_, so
 * emptyChanged fires only when it flips. Actions and dismissals go to the center by activity id.
 */
#include "Activity/views/ActivityTabModel.h"

#include "Activity/ActivityCenter.h"

namespace orlet {

// Members are built in declaration order, so env_ is ready before active_, recent_ and beat_ read
// from it.
ActivityTabModel::ActivityTabModel(Environment environment, QObject* parent)
    : QObject(parent), env_(environment),
      active_(*env_.center.activeModel(), env_.appearance, env_.icons),
      recent_(*env_.center.recentModel(), env_.appearance, env_.icons),
      beat_(env_.clock, elapsedInterval) {
    connect(&env_.center, &ActivityCenter::activeChanged, this, &ActivityTabModel::listsChanged);
    connect(&env_.center, &ActivityCenter::recentChanged, this, &ActivityTabModel::listsChanged);
    connect(&env_.center, &ActivityCenter::isListeningChanged, this,
            &ActivityTabModel::placeholderDetailChanged);
    // Seeds the cache from the current lists, so the first listsChanged compares against the real
    // state and not against the default true.
    empty_ = isEmpty();
}

bool ActivityTabModel::isEmpty() const {
    return env_.center.active().empty() && env_.center.recent().empty();
}

QString ActivityTabModel::placeholderDetail(bool listening) {
    return listening ? QStringLiteral("Connected apps and agents show their progress here.")
                     : QStringLiteral("Orlet's API isn't running.");
}

QString ActivityTabModel::placeholderDetail() const {
    return placeholderDetail(env_.center.isListening());
}

void ActivityTabModel::act(const QString& id, const QString& actionID) {
    env_.center.act(id, actionID);
}

void ActivityTabModel::dismiss(const QString& id) {
    env_.center.dismiss(id);
}

void ActivityTabModel::listsChanged() {
    // A list can change without flipping emptiness: when the only active item finishes and moves
    // to recent, the tab is still not empty and nothing is emitted.
    if (isEmpty() != empty_) {
        empty_ = !empty_;
        emit emptyChanged();
    }
}

} // namespace orlet
