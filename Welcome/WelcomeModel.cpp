/*
 * Holds the welcome window's page position and its fixed texts, and writes the first-run flag and
 * the settings pane to the defaults store. back and forward move one page at a time between the
 * intro and finish pages. On the last page, forward reports close instead of moving. The view
 * reads page, showsBack and forwardTitle after each step. The text builders are static and need no
 * instance; only openConnections and run use the environment.
 */
#include "Welcome/WelcomeModel.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"

namespace orlet {

namespace {

const QString shownKey = QStringLiteral("welcome.shown");
const QString paneKey = QStringLiteral("settings.pane");

} // namespace

WelcomeModel::WelcomeModel(Environment environment) : env_(std::move(environment)) {}

bool WelcomeModel::claimFirstRun(DefaultsStore& defaults) {
    // A missing value counts as not shown, so a fresh store claims the first run.
    if (defaults.boolValue(shownKey).value_or(false)) {
        return false;
    }
    defaults.set(shownKey, true);
    // The flag must be on disk before the window can crash the first run.
    defaults.flush();
    return true;
}

// Replacing the pop-up decides alone; otherwise trust picks the case: keyGrab(false, true) is off,
// and keyGrab(false, false) is heldByDesktop.
WelcomeModel::KeyGrab WelcomeModel::keyGrab(bool replacingSystemHUD, bool trusted) {
    if (replacingSystemHUD) {
        return KeyGrab::taken;
    }
    return trusted ? KeyGrab::off : KeyGrab::heldByDesktop;
}

QString WelcomeModel::forwardTitle() const {
    // The title names the closing action exactly where forward() returns close instead of moving.
    return page_ == finishPage ? QStringLiteral("Start Using Orlet") : QStringLiteral("Next");
}

void WelcomeModel::back() {
    // Stops at the intro page, where Back does nothing.
    if (page_ > introPage) {
        --page_;
    }
}

WelcomeModel::Step WelcomeModel::forward() {
    // On the finish page the page stays put and the caller closes the window.
    if (page_ < finishPage) {
        ++page_;
        return Step::moved;
    }
    return Step::close;
}

void WelcomeModel::openConnections() {
    // The pane is written before openSettings runs, so the settings window opens on Connections.
    // The pane stays written even when no opener was given.
    env_.defaults.set(paneKey, QStringLiteral("connections"));
    if (env_.openSettings) {
        env_.openSettings();
    } else {
        qCWarning(logApp) << "Cannot open the settings window: the application gave none";
    }
}

// addCalendars opens settings on whatever pane is already stored; unlike openConnections, it
// writes none.
void WelcomeModel::run(RowAction action) {
    switch (action) {
    case RowAction::addCalendars:
        if (env_.openSettings) {
            env_.openSettings();
        } else {
            qCWarning(logApp) << "Cannot open the settings window: the application gave none";
        }
        break;
    }
}

// A page outside the three gives an empty heading and body.
WelcomeModel::PageText WelcomeModel::pageText(int page) {
    switch (page) {
    case introPage:
        return {QStringLiteral("Welcome to Orlet"),
                QStringLiteral("Move the pointer to the notch (or the top middle of your screen) "
                               "and it opens. Click anywhere else and it closes.")};
    case permissionsPage:
        return {QStringLiteral("Everything else is optional"),
                QStringLiteral("Orlet works without any of these. Turn on what you want now, or "
                               "later in Settings \u2192 Permissions.")};
    case finishPage:
        return {QStringLiteral("Connect your AI tools"),
                QStringLiteral("Orlet can show what Claude Code, Codex, Cursor and Gemini CLI "
                               "are doing, and tap you when they need you. One click each in "
                               "Settings \u2192 Connections.")};
    default:
        return {};
    }
}

const std::vector<WelcomeModel::Feature>& WelcomeModel::features() {
    // Built once on first use and returned by reference, so the reference stays valid for the rest
    // of the program.
    static const std::vector<Feature> rows = {
        {QStringLiteral("music.note"), QStringLiteral("Music"),
         QStringLiteral("What's playing, with controls and lyrics")},
        {QStringLiteral("cpu"), QStringLiteral("Your computer"),
         QStringLiteral("CPU, memory, battery and network at a glance")},
        {QStringLiteral("tray"), QStringLiteral("Files and clipboard"),
         QStringLiteral("Drop files on the notch; your last copies")},
        {QStringLiteral("calendar"), QStringLiteral("Today"),
         QStringLiteral("Next meetings with a Join button, and a focus timer")},
        {QStringLiteral("cloud.sun"), QStringLiteral("Weather"),
         QStringLiteral("The next hours, and alerts for severe weather")},
        {QStringLiteral("sparkles"), QStringLiteral("AI agents"),
         QStringLiteral("Live status from Claude Code, Codex and more")},
    };
    return rows;
}

std::vector<WelcomeModel::PermissionRow> WelcomeModel::permissionRows(std::optional<KeyGrab> grab) {
    // The media keys row starts without a state line and keeps it that way when no grab is known.
    PermissionRow mediaKeys{
        QStringLiteral("speaker.wave.2"),
        QStringLiteral("Media keys"),
        QStringLiteral("Replaces the desktop's volume and brightness pop-up with Orlet's."),
        std::nullopt,
        std::nullopt,
        std::nullopt,
        Tone::secondary};
    if (grab) {
        switch (*grab) {
        case KeyGrab::taken:
            mediaKeys.state =
                QStringLiteral("Active: Orlet handles the volume and brightness keys");
            mediaKeys.stateTone = Tone::positive;
            break;
        // off keeps the row's secondary tone; only taken and heldByDesktop change it.
        case KeyGrab::off:
            mediaKeys.state = QStringLiteral("Off. Turn it on in Settings \u2192 HUD & Alerts.");
            break;
        case KeyGrab::heldByDesktop:
            mediaKeys.state =
                QStringLiteral("Another program holds these keys, so the desktop's pop-up stays.");
            mediaKeys.stateTone = Tone::negative;
            break;
        }
    }
    // Row order matters: the view pairs its state labels with these rows by index. Only the
    // calendar row has both a button title and an action, so only it gets a button.
    return {
        {QStringLiteral("calendar"), QStringLiteral("Calendar"),
         QStringLiteral("Shows your next meetings in Today."), QStringLiteral("Add Calendars"),
         RowAction::addCalendars, std::nullopt, Tone::secondary},
        mediaKeys,
        {QStringLiteral("location"), QStringLiteral("Location"),
         QStringLiteral("Weather where you are. Or type a city in Settings \u2192 Tabs."),
         std::nullopt, std::nullopt, std::nullopt, Tone::secondary},
        {QStringLiteral("headphones"), QStringLiteral("Bluetooth"),
         QStringLiteral("Headphone battery, read from BlueZ."), std::nullopt, std::nullopt,
         std::nullopt, Tone::secondary},
    };
}

QString WelcomeModel::privacyNote() {
    return QStringLiteral("Orlet has no account and no tracking. It only talks to the internet for "
                          "weather and lyrics.");
}

QString WelcomeModel::connectionsButton() {
    return QStringLiteral("Open Connections");
}

QString WelcomeModel::goodToKnowHeading() {
    return QStringLiteral("Good to know");
}

QStringList WelcomeModel::goodToKnow() {
    return {QStringLiteral("Reorder or hide tabs, and pick a look, in Settings."),
            QStringLiteral("The menu bar icon has Keep Awake, Settings and Quit.")};
}

} // namespace orlet
