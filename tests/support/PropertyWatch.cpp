/*
 * Tracks every notifying property of one object against a single QSignalSpy per notify signal. The
 * constructor records each property's starting value. Each step compares current values with those
 * and matches the differences against the spies' counts, then clears all spies.
 */
#include "PropertyWatch.h"

#include <QMetaProperty>
#include <algorithm>
#include <map>

namespace orlet::test {

PropertyWatch::PropertyWatch(QObject& object) : object_(object) {
    const QMetaObject* meta = object.metaObject();
    // Maps a notify signal's index to its spy slot, so properties sharing a signal share a spy. If
    // width and height both notify through one signal, that gives one spy and two watched entries.
    std::map<int, int> spyOfSignal;
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (!property.hasNotifySignal()) {
            continue;
        }
        const int signal = property.notifySignalIndex();
        auto spy = spyOfSignal.find(signal);
        if (spy == spyOfSignal.end()) {
            spy = spyOfSignal.emplace(signal, static_cast<int>(spies_.size())).first;
            spies_.push_back(std::make_unique<QSignalSpy>(&object, property.notifySignal()));
            signalNames_.push_back(property.notifySignal().name().toStdString());
        }
        // The value read now is the baseline the first step compares against.
        watched_.push_back({property.name(), index, spy->second, property.read(&object)});
    }
}

PropertyWatch::~PropertyWatch() = default;

PropertyWatch::Step PropertyWatch::step() {
    Step step;
    // Marks spies whose signal announced at least one real change in this step.
    std::vector<bool> announced(spies_.size(), false);
    for (Watched& watched : watched_) {
        const QVariant value = object_.metaObject()->property(watched.property).read(&object_);
        if (value == watched.value) {
            continue;
        }
        step.changed.push_back(watched.name);
        announced[static_cast<std::size_t>(watched.signal)] = true;
        if (spies_[static_cast<std::size_t>(watched.signal)]->count() == 0) {
            step.faults.push_back(watched.name + " changed without " +
                                  signalNames_[static_cast<std::size_t>(watched.signal)]);
        }
        watched.value = value;
    }
    for (std::size_t signal = 0; signal < spies_.size(); ++signal) {
        // A value that changed and changed back between steps also lands here, since equality sees
        // no change.
        if (!announced[signal] && spies_[signal]->count() > 0) {
            step.faults.push_back(signalNames_[signal] + " fired " +
                                  std::to_string(spies_[signal]->count()) +
                                  " times while nothing it announces changed");
        }
        // Every spy is cleared, announced or not, so the next step counts only its own emissions.
        spies_[signal]->clear();
    }
    // Sorted so tests can compare names without depending on property declaration order.
    std::sort(step.changed.begin(), step.changed.end());
    return step;
}

} // namespace orlet::test
