#include "Awake/views/AwakeWingModel.h"

#include "Awake/KeepAwake.h"
#include "Today/FocusTimer.h"

namespace orlet {

AwakeWingModel::AwakeWingModel(KeepAwake& keepAwake, Clock& clock, QObject* parent)
    : QObject(parent), keepAwake_(keepAwake), clock_(clock),
      countdown_(clock, &FocusTimer::format) {
    connect(&keepAwake_, &KeepAwake::modeChanged, this, [this] {
        follow();
        emit modeChanged();
    });
    follow();
}

AwakeWingModel::Mode AwakeWingModel::mode() const {
    switch (keepAwake_.modeKind()) {
    case KeepAwake::ModeKind::Until:
        return Mode::Until;
    case KeepAwake::ModeKind::WhileRunning:
        return Mode::WhileRunning;
    case KeepAwake::ModeKind::Indefinite:
        return Mode::Indefinite;
    case KeepAwake::ModeKind::Off:
        break;
    }
    return Mode::None;
}

QString AwakeWingModel::appName() const {
    return keepAwake_.appName();
}

// The service ends a timed mode on the monotonic clock, the wall-clock time left at its start
// from then on; the countdown goes to the same moment.
void AwakeWingModel::follow() {
    const std::optional<KeepAwake::Mode>& mode = keepAwake_.mode();
    if (mode && mode->kind == KeepAwake::Mode::Case::until) {
        countdown_.run(clock_.now() + (mode->end - clock_.date()));
    } else {
        countdown_.show(QString());
    }
}

} // namespace orlet
