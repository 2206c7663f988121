/*
 * Parses an "orlet:" URL into lower-cased words and acts on the first one, with the second as its
 * only argument. handle gives up at once when there is no primary notch model or no words;
 * commands that need the application's targets get them through targetFor, which writes a debug
 * line when they are absent. awake and timer turn their argument into seconds with parseMinutes
 * and check with later that the resulting end fits the clock's time point before calling the
 * targets. An unknown command matches no branch and does nothing.
 */
#include "Notch/URLCommands.h"

#include "Notch/NotchViewModel.h"
#include "Notch/URLCommandTargets.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/NotchTab.h"

#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// The host, then every path component, each percent-decoded, lower-cased and in normal form C,
// so a name typed with a combining accent still matches. An escaped "/" stays inside its word.
QStringList words(const QUrl& url) {
    QStringList raw;
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty()) {
        raw << host;
    }
    const QString path = url.path(QUrl::FullyEncoded);
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The percent-escapes are read as UTF-8 bytes, so an escaped accented letter comes back as
        // one character.
        raw << QUrl::fromPercentEncoding(component.toUtf8());
    }
    QStringList result;
    for (const QString& word : std::as_const(raw)) {
        result << word.toLower().normalized(QString::NormalizationForm_C);
    }
    return result;
}

// A keep-awake or timer argument.
struct Minutes {
    bool isInteger = false;              ///< decimal digits after an optional sign
    std::optional<std::int64_t> seconds; ///< N × 60; absent when a 64-bit integer overflows
};

Minutes parseMinutes(const QString& text) {
    qsizetype index = 0;
    bool negative = false;
    // An empty text or a lone sign returns the default: not an integer and no seconds.
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        index = 1;
    }
    if (index == text.size()) {
        return {};
    }
    std::int64_t value = 0;
    bool overflow = false;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        // Any other character, such as a space or decimal point, makes the whole text not an
        // integer: "1.5" is refused.
        if (c < u'0' || c > u'9') {
            return {};
        }
        // Accumulated with the sign, so the most negative count parses too.
        const int digit = negative ? -(c - u'0') : c - u'0';
        // Once an overflow is seen the arithmetic stops, but every character is still checked, so
        // an overlong run of digits is an integer without seconds, while a stray letter makes it
        // no integer at all.
        overflow = overflow || __builtin_mul_overflow(value, 10, &value) ||
                   __builtin_add_overflow(value, digit, &value);
    }
    std::int64_t seconds = 0;
    // "90" gives 5400 seconds and "-5" gives -300.
    if (overflow || __builtin_mul_overflow(value, 60, &seconds)) {
        return {true, std::nullopt};
    }
    return {true, seconds};
}

// `base` plus whole seconds, unless the clock's time points cannot hold the result.
template <typename TimePoint> std::optional<TimePoint> later(TimePoint base, std::int64_t seconds) {
    using Duration = typename TimePoint::duration;
    // Ticks in one second of the time point's duration, for example 1000000000 for a nanosecond
    // duration.
    const auto perSecond = std::chrono::duration_cast<Duration>(1s).count();
    typename Duration::rep span = 0;
    typename Duration::rep sum = 0;
    if (__builtin_mul_overflow(seconds, perSecond, &span) ||
        __builtin_add_overflow(base.time_since_epoch().count(), span, &sum)) {
        return std::nullopt;
    }
    return TimePoint(Duration(sum));
}

} // namespace

URLCommands::URLCommands(Environment environment) : env_(std::move(environment)) {}

void URLCommands::handle(const QUrl& url) {
    // An unset primaryModel function counts the same as no model.
    NotchViewModel* model = env_.primaryModel ? env_.primaryModel() : nullptr;
    if (model == nullptr) {
        return;
    }
    const QStringList list = words(url);
    if (list.isEmpty()) {
        return;
    }
    const QString& cmd = list[0];
    // These three words are accepted and end here without any effect.
    if (cmd == u"showcase" || cmd == u"hud" || cmd == u"demo") {
        return;
    }
    // Only the second word is used; any further words are ignored.
    const std::optional<QString> arg =
        list.size() > 1 ? std::optional<QString>(list[1]) : std::nullopt;

    if (cmd == u"expand") {
        model->expand();
    } else if (cmd == u"pin") {
        // Pinned before expanding, so the notch opens already pinned.
        model->setPinnedOpen(true);
        model->expand();
    } else if (cmd == u"collapse") {
        model->collapse();
    } else if (cmd == u"toggle") {
        if (model->isExpanded()) {
            model->collapse();
        } else {
            model->expand();
        }
    } else if (cmd == u"tab") {
        if (!arg) {
            return;
        }
        // An unknown tab name leaves the notch as it is.
        if (const std::optional<NotchTab> tab = notchTabFromRaw(arg->toStdString())) {
            model->select(*tab);
            model->expand();
        }
    } else if (cmd == u"look") {
        if (!arg) {
            return;
        }
        URLCommandTargets* targets =
            targetFor(cmd, QLatin1String("appearance"), env_.targets != nullptr);
        if (!targets) {
            return;
        }
        QString name = *arg;
        name.replace(QLatin1Char('-'), QLatin1Char(' '));
        if (targets->applyLook(name)) {
            model->expand();
        }
    } else if (cmd == u"welcome") {
        if (URLCommandTargets* targets =
                targetFor(cmd, QLatin1String("welcome window"), env_.targets != nullptr)) {
            targets->showWelcome();
        }
    } else if (cmd == u"settings") {
        if (arg) {
            // The lower-cased pane word is stored before the window is asked to open.
            env_.defaults.set(settingsPaneKey, *arg);
        }
        if (env_.openSettings) {
            env_.openSettings();
        }
    } else if (cmd == u"awake") {
        if (!arg) {
            return;
        }
        if (URLCommandTargets* targets = targetFor(cmd, QLatin1String("keep-awake service"),
                                                   env_.targets && env_.targets->hasKeepAwake())) {
            awake(*targets, *arg);
        }
    } else if (cmd == u"timer") {
        if (!arg) {
            return;
        }
        if (URLCommandTargets* targets = targetFor(cmd, QLatin1String("focus timer"),
                                                   env_.targets && env_.targets->hasFocusTimer())) {
            timer(*targets, *arg);
        }
    }
}

URLCommandTargets* URLCommands::targetFor(const QString& command, QLatin1String target,
                                          bool present) const {
    if (!present) {
        // For example: URL command "timer" ignored: no focus timer.
        qCDebug(logApp()).noquote()
            << QStringLiteral("URL command \"%1\" ignored: no %2").arg(command, target);
        return nullptr;
    }
    return env_.targets;
}

void URLCommands::awake(URLCommandTargets& targets, const QString& arg) {
    if (arg == u"on") {
        targets.keepAwakeIndefinitely();
        return;
    }
    if (arg == u"off") {
        targets.stopKeepAwake();
        return;
    }
    // Anything other than "on" or "off" must be a whole count of minutes whose seconds fit 64
    // bits; "soon" or an overlong count does nothing.
    const Minutes minutes = parseMinutes(arg);
    if (!minutes.seconds) {
        return;
    }
    // Counts beyond what the wall clock can hold (some 240 years out) are refused like those
    // whose seconds overflow.
    if (const std::optional<Clock::Date> end = later(env_.clock.date(), *minutes.seconds)) {
        targets.keepAwakeUntil(*end);
    }
}

void URLCommands::timer(URLCommandTargets& targets, const QString& arg) {
    const Minutes minutes = parseMinutes(arg);
    // Any argument that is not a whole number, such as "reset", cancels the count-down.
    if (!minutes.isInteger) {
        targets.resetTimer();
        return;
    }
    // A number too large to count down is refused and leaves a running timer alone. The timer
    // keeps its end on the monotonic clock in floating-point seconds: a second to spare.
    if (!minutes.seconds || !later(env_.clock.now(), *minutes.seconds + 1) ||
        !std::in_range<int>(*minutes.seconds / 60)) {
        return;
    }
    targets.startTimer(static_cast<int>(*minutes.seconds / 60));
}

} // namespace orlet
