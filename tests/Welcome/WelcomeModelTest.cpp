/*
 * Tests the welcome model in several parts. The first is the three-page walk, whose forward button
 * closes on the last page. The second is the once-per-user flag, which must reach the defaults
 * file when it is claimed. The third is the buttons that record a settings pane before asking for
 * the settings window. The fourth is the fixed texts and permission rows, where the media-keys row
 * follows the key grab. The fixture's settings callback records what "settings.pane" held at each
 * request, so tests can see whether the pane was written first. The text tests use no fixture.
 */
#include "Welcome/WelcomeModel.h"

#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orlet {
namespace {

using Grab = WelcomeModel::KeyGrab;
using Tone = WelcomeModel::Tone;

class WelcomeModelTest : public ::testing::Test {
protected:
    // directory_ is declared before defaults_, so the directory exists when defaults_ is built
    // from this path.
    QString file() const { return QString::fromStdString((directory_.path() / "d.json").string()); }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore defaults_{file(), clock_};
    std::vector<QString> settingsRequests_; ///< "settings.pane" as each request found it
    // The callback reads the pane at the moment of each request and records "-" when none is
    // stored, so the vector shows what the settings window would find on opening.
    WelcomeModel model_{{defaults_, [this] {
                             settingsRequests_.push_back(
                                 defaults_.string(QStringLiteral("settings.pane")).value_or("-"));
                         }}};
};

// Each case replays its presses on a fresh model, then checks the page, Back's visibility, the
// forward title and the result of the last press.
struct WalkCase {
    const char* sentence;
    const char* presses; ///< 'n' the forward button, 'b' "Back"
    int page;
    bool showsBack;
    const char* forwardTitle;
    WelcomeModel::Step lastStep;
};

TEST_F(WelcomeModelTest, WalksThePagesWithBackAndTheDefaultButton) {
    // Trace of "nbnbb": n to page 1, b to 0, n to 1, b to 0, and b on the intro stays at 0. In
    // "nnn" the third forward is on page 2, so it returns close and the page stays 2.
    const std::vector<WalkCase> cases = {
        {"a first show is the intro, without Back", "", 0, false, "Next",
         WelcomeModel::Step::moved},
        {"Back on the intro stays there", "b", 0, false, "Next", WelcomeModel::Step::moved},
        {"Next reaches the permissions", "n", 1, true, "Next", WelcomeModel::Step::moved},
        {"the last page offers to start", "nn", 2, true, "Start Using Orlet",
         WelcomeModel::Step::moved},
        {"the default button on the last page closes and keeps the page", "nnn", 2, true,
         "Start Using Orlet", WelcomeModel::Step::close},
        {"Back goes one page back", "nnb", 1, true, "Next", WelcomeModel::Step::moved},
        {"Back twice returns to the intro", "nbnbb", 0, false, "Next", WelcomeModel::Step::moved},
    };
    for (const WalkCase& c : cases) {
        // A fresh model per case keeps pages from carrying over; the empty callback means no
        // settings window, and all cases share defaults_.
        WelcomeModel model({defaults_, {}});
        WelcomeModel::Step last = WelcomeModel::Step::moved;
        for (const char press : std::string(c.presses)) {
            if (press == 'n') {
                last = model.forward();
            } else {
                model.back();
                // A Back press counts as moved, so only a forward press can make the last step
                // close.
                last = WelcomeModel::Step::moved;
            }
        }
        EXPECT_EQ(model.page(), c.page) << c.sentence;
        EXPECT_EQ(model.showsBack(), c.showsBack) << c.sentence;
        EXPECT_EQ(model.forwardTitle(), QString::fromUtf8(c.forwardTitle)) << c.sentence;
        EXPECT_EQ(last, c.lastStep) << c.sentence;
        // Exactly one of the pageCount dots is current, the one matching the page.
        for (int dot = 0; dot < WelcomeModel::pageCount; ++dot) {
            EXPECT_EQ(model.isCurrentDot(dot), dot == c.page) << c.sentence << " dot " << dot;
        }
    }
}

struct FirstRunCase {
    const char* sentence;
    const char* stored; ///< the file's content before the start
    bool shows;
};

// Each case writes the raw JSON to its own file before the store opens it. The first claim returns
// whether to show the window; a second claim is always false. A second store reading the same file
// must see true, so the flag reached disk at the claim. A string "yes" counts as never shown.
TEST_F(WelcomeModelTest, ShowsOncePerUserAndWritesTheFlagBeforeShowing) {
    const std::vector<FirstRunCase> cases = {
        {"a fresh account shows it", "{}", true},
        {"a shown flag keeps it away", R"({"welcome.shown": true})", false},
        {"a false flag shows it", R"({"welcome.shown": false})", true},
        {"a flag of the wrong type reads as never shown", R"({"welcome.shown": "yes"})", true},
    };
    for (const FirstRunCase& c : cases) {
        test::TemporaryDirectory directory;
        const QString path = QString::fromStdString((directory.path() / "d.json").string());
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.stored);
        }
        ManualClock clock;
        DefaultsStore store(path, clock);
        EXPECT_EQ(WelcomeModel::claimFirstRun(store), c.shows) << c.sentence;
        EXPECT_FALSE(WelcomeModel::claimFirstRun(store)) << c.sentence << ": the second time";
        // Already on disk, without waiting for the store's delayed write.
        DefaultsStore reread(path, clock);
        EXPECT_EQ(reread.boolValue(QStringLiteral("welcome.shown")), std::optional<bool>(true))
            << c.sentence;
    }
}

TEST_F(WelcomeModelTest, OpenConnectionsSelectsThePaneBeforeOpeningSettings) {
    // The pane is preset to "about", so recording "connections" proves openConnections wrote the
    // pane before requesting the window.
    defaults_.set(QStringLiteral("settings.pane"), QStringLiteral("about"));
    model_.openConnections();
    EXPECT_EQ(settingsRequests_, std::vector<QString>{QStringLiteral("connections")});
    EXPECT_EQ(model_.page(), 0) << "the window stays where it was";
}

TEST_F(WelcomeModelTest, AddCalendarsOpensSettingsWithoutChoosingAPane) {
    // No pane was stored in this fixture, so the single request records "-": adding calendars
    // opens settings without writing a pane.
    model_.run(WelcomeModel::RowAction::addCalendars);
    EXPECT_EQ(settingsRequests_, std::vector<QString>{QStringLiteral("-")});
}

TEST_F(WelcomeModelTest, WithoutASettingsWindowTheButtonsStillRecordThePane) {
    // With an empty callback there is no window to open, yet openConnections still stores
    // "connections", and addCalendars leaves it as it is.
    WelcomeModel model({defaults_, {}});
    model.openConnections();
    model.run(WelcomeModel::RowAction::addCalendars);
    EXPECT_EQ(defaults_.string(QStringLiteral("settings.pane")), QStringLiteral("connections"));
}

TEST(WelcomeModelTexts, PagesReadAsWritten) {
    EXPECT_EQ(WelcomeModel::pageText(0).heading, QStringLiteral("Welcome to Orlet"));
    EXPECT_EQ(WelcomeModel::pageText(1).heading, QStringLiteral("Everything else is optional"));
    EXPECT_EQ(WelcomeModel::pageText(2).heading, QStringLiteral("Connect your AI tools"));
    // An index past the last page yields a default PageText rather than failing.
    EXPECT_EQ(WelcomeModel::pageText(3), WelcomeModel::PageText{}) << "no fourth page";
    EXPECT_TRUE(WelcomeModel::pageText(1).body.endsWith(QStringLiteral("Settings → Permissions.")));
    EXPECT_EQ(WelcomeModel::privacyNote(),
              QStringLiteral("Orlet has no account and no tracking. It only talks to the internet "
                             "for weather and lyrics."));
}

TEST(WelcomeModelTexts, FeatureListNamesTheComputerNotAMac) {
    const std::vector<WelcomeModel::Feature> expected = {
        {"music.note", "Music", "What's playing, with controls and lyrics"},
        {"cpu", "Your computer", "CPU, memory, battery and network at a glance"},
        {"tray", "Files and clipboard", "Drop files on the notch; your last copies"},
        {"calendar", "Today", "Next meetings with a Join button, and a focus timer"},
        {"cloud.sun", "Weather", "The next hours, and alerts for severe weather"},
        {"sparkles", "AI agents", "Live status from Claude Code, Codex and more"},
    };
    // Compared as one vector, so order, symbols, titles and details must all match.
    EXPECT_EQ(WelcomeModel::features(), expected);
}

struct RowCase {
    const char* title;
    const char* detail;
    std::optional<QString> button;
};

TEST(WelcomeModelTexts, OnlyTheCalendarRowHasAButton) {
    const std::vector<RowCase> expected = {
        {"Calendar", "Shows your next meetings in Today.", QStringLiteral("Add Calendars")},
        {"Media keys", "Replaces the desktop's volume and brightness pop-up with Orlet's.", {}},
        {"Location", "Weather where you are. Or type a city in Settings → Tabs.", {}},
        {"Bluetooth", "Headphone battery, read from BlueZ.", {}},
    };
    // An empty grab state: no row shows a state, and a row has an action exactly when it has a
    // button title.
    const std::vector<WelcomeModel::PermissionRow> rows = WelcomeModel::permissionRows({});
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(rows[i].detail, QString::fromUtf8(expected[i].detail));
        EXPECT_EQ(rows[i].buttonTitle, expected[i].button) << expected[i].title;
        EXPECT_EQ(rows[i].action.has_value(), expected[i].button.has_value()) << expected[i].title;
        EXPECT_FALSE(rows[i].state) << expected[i].title << ": no state without a grab state";
    }
}

struct GrabCase {
    const char* sentence;
    bool replacing;
    bool trusted;
    Grab grab;
    const char* state;
    Tone tone;
};

// keyGrab maps (replacing, trusted) to a grab: true/true gives taken, false/true gives off,
// false/false gives heldByDesktop, and true/false still gives taken. Only the media-keys row then
// carries a state and tone; every other row has none.
TEST(WelcomeModelTexts, MediaKeysRowFollowsTheKeyGrab) {
    const std::vector<GrabCase> cases = {
        {"taken keys are good news", true, true, Grab::taken,
         "Active: Orlet handles the volume and brightness keys", Tone::positive},
        {"free keys with replacing off point to the setting", false, true, Grab::off,
         "Off. Turn it on in Settings → HUD & Alerts.", Tone::secondary},
        {"keys another client holds are a problem", false, false, Grab::heldByDesktop,
         "Another program holds these keys, so the desktop's pop-up stays.", Tone::negative},
        {"a running grab wins over a stale trust answer", true, false, Grab::taken,
         "Active: Orlet handles the volume and brightness keys", Tone::positive},
    };
    for (const GrabCase& c : cases) {
        const Grab grab = WelcomeModel::keyGrab(c.replacing, c.trusted);
        EXPECT_EQ(grab, c.grab) << c.sentence;
        const std::vector<WelcomeModel::PermissionRow> rows = WelcomeModel::permissionRows(grab);
        for (const WelcomeModel::PermissionRow& row : rows) {
            if (row.title == QStringLiteral("Media keys")) {
                EXPECT_EQ(row.state, QString::fromUtf8(c.state)) << c.sentence;
                EXPECT_EQ(row.stateTone, c.tone) << c.sentence;
            } else {
                EXPECT_FALSE(row.state) << c.sentence << ": " << row.title.toStdString();
            }
        }
    }
}

} // namespace
} // namespace orlet
