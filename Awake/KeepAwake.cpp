/*
 * Keeps the system awake in one of three modes: until a time, while a process runs, or until
 * turned off. start releases whatever the previous mode held, then asks the power service for one
 * assertion per assertion type. It declares user activity and repeats it every activityInterval,
 * and schedules the mode's end through the clock or a process watch. stop releases the same things
 * and clears the mode; release also runs on destruction. Assertion answers are counted and logged
 * once all have arrived.
 */
#include "Awake/KeepAwake.h"

#include "Platform/Log.h"
#include "Platform/TimeText.h"

#include <QDateTime>
#include <QLocale>

namespace orlet {

QString KeepAwake::Mode::label() const {
    switch (kind) {
    case Case::until: {
        // The end is a clock time point, shown in local time as "Until " followed by the short
        // time text.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(end.time_since_epoch()).count();
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        return QStringLiteral("Until ") + TimeText::shortTime(local.time(), QLocale());
    }
    case Case::whileRunning:
        return QStringLiteral("While ") + appName + QStringLiteral(" runs");
    case Case::indefinite:
        break;
    }
    return QStringLiteral("Until turned off");
}

KeepAwake::KeepAwake(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

KeepAwake::~KeepAwake() {
    release();
}

KeepAwake::ModeKind KeepAwake::modeKind() const {
    if (!mode_) {
        return ModeKind::Off;
    }
    switch (mode_->kind) {
    case Mode::Case::until:
        return ModeKind::Until;
    case Mode::Case::whileRunning:
        return ModeKind::WhileRunning;
    case Mode::Case::indefinite:
        return ModeKind::Indefinite;
    }
    return ModeKind::Off;
}

QDateTime KeepAwake::end() const {
    if (!mode_ || mode_->kind != Mode::Case::until) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(mode_->end.time_since_epoch())
            .count());
}

QString KeepAwake::appName() const {
    return mode_ && mode_->kind == Mode::Case::whileRunning ? mode_->appName : QString();
}

void KeepAwake::startFor(int seconds) {
    // Zero or negative seconds start nothing and leave the current mode as it is.
    if (seconds > 0) {
        start(Mode::until(env_.clock.date() + std::chrono::seconds(seconds)));
    }
}

void KeepAwake::start(const Mode& mode) {
    // A start restarts everything, but views hear only of a different mode.
    const bool changed = mode_ != mode;
    release();
    // Set first: a holder may answer at once, and its log line names this mode.
    mode_ = mode;

    // Counted before any assertion is created, because a holder may answer inside create and
    // assertionSettled needs the count already set.
    unanswered_ = std::size(assertionTypes);
    granted_ = 0;
    for (const PowerManagement::AssertionType type : assertionTypes) {
        assertions_.push_back(env_.power->create(
            type, assertionName, [this](bool granted) { assertionSettled(granted); }));
    }

    declareActivity();

    switch (mode.kind) {
    case Mode::Case::until: {
        const Clock::Duration left =
            std::max(Clock::Duration::zero(), mode.end - env_.clock.date());
        endTask_ = env_.clock.schedule(left, [this] { stop(); });
        break;
    }
    case Mode::Case::whileRunning:
        // Also ends a wait for an application that quit before this start: staying on for good
        // under the label "While … runs" would be a promise nobody keeps.
        terminationWatch_ = env_.processes->watch(mode.pid, [this] { stop(); });
        if (!terminationWatch_) {
            qCWarning(logApp()).noquote()
                << QStringLiteral(
                       "Keep awake cannot watch process %1; it stays on until turned off")
                       .arg(mode.pid);
        }
        break;
    case Mode::Case::indefinite:
        break;
    }

    if (changed) {
        emit modeChanged();
    }
    // onChange hears of every start, even one with the same mode, unlike modeChanged.
    if (onChange) {
        onChange(true);
    }
}

void KeepAwake::stop() {
    // Already off: no release, log line or signal.
    if (!mode_) {
        return;
    }
    release();
    mode_.reset();
    qCInfo(logApp()).noquote() << "Keep awake off";
    emit modeChanged();
    if (onChange) {
        onChange(false);
    }
}

std::vector<KeepAwake::RunningApp> KeepAwake::runningApps() const {
    return env_.runningApps ? env_.runningApps() : std::vector<RunningApp>{};
}

void KeepAwake::release() {
    // Dropping the assertions and zeroing unanswered_ makes any late answers from them no-ops in
    // assertionSettled.
    assertions_.clear();
    unanswered_ = 0;
    activityLoop_.cancel();
    endTask_.cancel();
    terminationWatch_.reset();
}

void KeepAwake::declareActivity() {
    env_.power->declareUserActivity();
    // Reschedules itself, so activity is declared every activityInterval until release cancels
    // activityLoop_.
    activityLoop_ = env_.clock.schedule(activityInterval, [this] { declareActivity(); });
}

void KeepAwake::assertionSettled(bool granted) {
    // Answers that come after release, or after the expected count is reached, are ignored.
    if (unanswered_ == 0) {
        return;
    }
    granted_ += granted ? 1 : 0;
    --unanswered_;
    // The count is known only once every holder answered.
    if (unanswered_ == 0 && mode_) {
        qCInfo(logApp()).noquote()
            << QStringLiteral("Keep awake on: %1, %2 assertions").arg(mode_->label()).arg(granted_);
    }
}

} // namespace orlet
