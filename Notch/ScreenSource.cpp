/*
 * Hands out display numbers that stay fixed per key for the life of the object, and folds a burst
 * of change notices into one queued onChange call.
 */
#include "Notch/ScreenSource.h"

#include <QMetaObject>
#include <QObject>

namespace orlet {

std::uint32_t ScreenSource::idFor(const QString& key) const {
    const auto found = ids_.constFind(key);
    if (found != ids_.constEnd()) {
        return *found;
    }
    // Numbers start at 1 and follow the order keys are first seen: the third distinct key gets 3.
    const auto id = static_cast<std::uint32_t>(ids_.size() + 1);
    ids_.insert(key, id);
    return id;
}

std::optional<std::uint32_t> ScreenSource::knownId(const QString& key) const {
    const auto found = ids_.constFind(key);
    return found == ids_.constEnd() ? std::nullopt : std::optional<std::uint32_t>(*found);
}

void ScreenSource::changeSoon(QObject* context) {
    if (changePosted_) {
        return;
    }
    changePosted_ = true;
    QMetaObject::invokeMethod(
        context,
        [this] {
            // Cleared before the callback runs, so a change raised during onChange posts a fresh
            // call instead of being dropped.
            changePosted_ = false;
            if (onChange) {
                onChange();
            }
        },
        Qt::QueuedConnection);
}

} // namespace orlet
