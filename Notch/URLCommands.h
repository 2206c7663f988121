#pragma once

#include "Platform/Clock.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace orlet {

class DefaultsStore;
class FocusTimer;
class KeepAwake;
class NotchViewModel;

// The commands behind "orlet:" URLs: open, pin or close the primary notch, show a tab, apply a
// look, open the welcome or settings window, keep the computer awake, run a focus timer.
// Unknown or malformed commands are ignored without a word. Main thread only.
class URLCommands {
public:
    struct Environment {
        Clock& clock;
        DefaultsStore& defaults;
        KeepAwake& keepAwake;
        FocusTimer& focusTimer;
        // The primary display's notch; nullptr while there is none, and then nothing happens.
        std::function<NotchViewModel*()> primaryModel;
        // Applies the first appearance preset whose lower-cased name equals the given one
        // (lower-cased, in Unicode normal form C); false when none does.
        std::function<bool(const QString& name)> applyLook;
        std::function<void()> showWelcome;
        std::function<void()> openSettings;
    };

    static inline const QString settingsPaneKey = QStringLiteral("settings.pane");

    explicit URLCommands(Environment environment);

    void handle(const QUrl& url);

private:
    void awake(const QString& arg);
    void timer(const QString& arg);

    Environment env_;
};

} // namespace orlet
