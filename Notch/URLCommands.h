#pragma once

#include "Platform/Clock.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace orlet {

class DefaultsStore;
class NotchViewModel;
class URLCommandTargets;

// The commands behind "orlet:" URLs: open, pin or close the primary notch, show a tab, apply a
// look, open the welcome or settings window, keep the computer awake, run a focus timer.
// Unknown or malformed commands are ignored without a word; a command whose target the
// application lacks is ignored with a debug line. Main thread only.
class URLCommands {
public:
    struct Environment {
        Clock& clock;
        DefaultsStore& defaults;
        // Keep-awake, the focus timer, the looks and the welcome window; nullptr: none of them.
        URLCommandTargets* targets;
        // The primary display's notch; nullptr while there is none, and then nothing happens.
        std::function<NotchViewModel*()> primaryModel;
        std::function<void()> openSettings;
    };

    static inline const QString settingsPaneKey = QStringLiteral("settings.pane");

    explicit URLCommands(Environment environment);

    void handle(const QUrl& url);

private:
    // The targets, when they include what `command` needs; otherwise says so on the debug log.
    URLCommandTargets* targetFor(const QString& command, QLatin1String target, bool present) const;
    void awake(URLCommandTargets& targets, const QString& arg);
    void timer(URLCommandTargets& targets, const QString& arg);

    Environment env_;
};

} // namespace orlet
