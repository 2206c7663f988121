#include "Notch/URLCommands.h"

#include "App/SettingsNotchPreferences.h"
#include "Awake/KeepAwake.h"
#include "AwakeFakes.h"
#include "NoLoginItem.h"
#include "Notch/NotchViewModel.h"
#include "Notch/URLCommandTargets.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "Today/FocusTimer.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Mode = KeepAwake::Mode;

// The display rectangle matches the fixture's description of the primary notch, a 1440 x 900
// display.
const NotchGeometry laptop{{0, 0, 1440, 900}, {190, 24}, false};

// Every manual clock starts at the same instant, so expected ends can be written down.
const ManualClock origin;

// These are the only names applyLook accepts. They are stored composed, lower-cased and with
// blanks, so the look cases show URLCommands normalising case, decomposed accents and dashes
// before it calls applyLook.
const QStringList presetNames{"midnight", "glass", "aurora", "ember", "rosé", "follow the music"};

// What the commands can change, all at once: a case also proves it changed nothing else.
struct Outcome {
    // Each field starts at what an untouched fixture reports, so a default Outcome is the expected
    // state for a case that should change nothing.
    bool expanded = false;
    bool pinned = false;
    NotchTab tab = NotchTab::media;
    // nullopt means keep-awake is off, which is how awake_.mode() reports a stopped service.
    std::optional<Mode> awake;
    FocusTimer::State timer = FocusTimer::Idle{};
    // The default label is what the fixture's timer reports before anything starts it; a preset
    // run changes it to "Focus".
    QString timerLabel = QStringLiteral("Timer");
    // This counts the timer's onChange calls made after the case setup.
    int timerChanges = 0;
    // These are the names handed to applyLook in order, known presets or not.
    QStringList looks;
    int welcomes = 0;
    int settingsOpened = 0;
    // The default is "appearance" because the fixture constructor stores that pane before any URL
    // runs.
    QString pane = QStringLiteral("appearance");
    bool operator==(const Outcome&) const = default;
};

// Google Test uses this to print an Outcome when EXPECT_EQ fails. Times are printed as seconds
// from origin, so an ending at untilMinutes(30) reads "until 1800 s from the start".
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{expanded " << o.expanded << ", pinned " << o.pinned << ", tab " << rawValue(o.tab)
        << ", awake ";
    // Keep-awake ends are measured against origin.date() and timer ends against origin.now(),
    // because the service uses wall dates and the timer uses the clock's steady time.
    if (!o.awake) {
        *os << "off";
    } else if (o.awake->kind == Mode::Case::until) {
        *os << "until " << (o.awake->end - origin.date()) / 1s << " s from the start";
    } else {
        *os << "on";
    }
    *os << ", timer ";
    if (const auto* running = std::get_if<FocusTimer::Running>(&o.timer)) {
        *os << "running to " << (running->end - origin.now()) / 1s << " s of " << running->total;
    } else if (const auto* paused = std::get_if<FocusTimer::Paused>(&o.timer)) {
        *os << "paused " << paused->remaining << " of " << paused->total;
    } else {
        *os << "idle";
    }
    *os << " \"" << o.timerLabel.toStdString() << "\", " << o.timerChanges << " timer changes"
        << ", looks [" << o.looks.join(", ").toStdString() << "], " << o.welcomes
        << " welcomes, settings opened " << o.settingsOpened << " times on \""
        << o.pane.toStdString() << "\"}";
}

// Builds the keep-awake mode ending a given number of minutes after the shared start. For example,
// untilMinutes(-5) names five minutes before it.
Mode untilMinutes(long long minutes) {
    return Mode::until(origin.date() + std::chrono::minutes(minutes));
}

// Builds the timer state a run of this length has when the clock has not moved: the end is
// origin.now() plus the minutes, and the total is in seconds. For example, runningFor(25) gives a
// total of 1500.0.
FocusTimer::Running runningFor(long long minutes) {
    return {origin.now() + std::chrono::minutes(minutes), minutes * 60.0};
}

// The real keep-awake service and focus timer, when given, and recording stand-ins for the
// looks and the welcome window.
class Targets : public URLCommandTargets {
public:
    // Either pointer may be null. The has-checks then report the service as absent, and the other
    // forwarding methods must not be reached.
    Targets(KeepAwake* awake, FocusTimer* timer) : awake_(awake), timer_(timer) {}

    bool hasKeepAwake() const override { return awake_ != nullptr; }
    void keepAwakeIndefinitely() override { awake_->start(Mode::indefinite()); }
    void keepAwakeUntil(Clock::Date end) override { awake_->start(Mode::until(end)); }
    void stopKeepAwake() override { awake_->stop(); }
    bool hasFocusTimer() const override { return timer_ != nullptr; }
    void startTimer(int minutes) override { timer_->startMinutes(minutes); }
    void resetTimer() override { timer_->stop(); }
    // Every name is recorded before the lookup, so an unknown look still shows up in
    // Outcome::looks. The return value tells URLCommands whether the look was applied.
    bool applyLook(const QString& name) override {
        looks << name;
        return presetNames.contains(name);
    }
    void showWelcome() override { ++welcomes; }

    QStringList looks;
    int welcomes = 0;

private:
    KeepAwake* awake_;
    FocusTimer* timer_;
};

// The primary notch of a 1440 x 900 display, the real keep-awake service and focus timer on a
// manual clock, and recording stand-ins for the windows and the appearance.
class Commands : public testing::Test {
protected:
    Commands() {
        store_.set(URLCommands::settingsPaneKey, QStringLiteral("appearance"));
        timer_.onChange = [this] { ++timerChanges_; };
        timer_.showTransient = [this](const TransientActivity& notice) {
            if (const TransientActivity::Alert* alert = notice.asAlert()) {
                notices_.push_back(alert->text);
            }
        };
        awake_.onChange = [this](bool on) { awakeChanges_.push_back(on); };
    }

    // The URL text is read as UTF-8, so percent-escapes and raw non-ASCII characters in the case
    // tables reach QUrl unchanged.
    void handle(const char* url) { commands_.handle(QUrl(QString::fromUtf8(url))); }

    // This reads the live state of every target in Outcome's field order. A missing pane key reads
    // as an empty string, so it differs from the default "appearance".
    Outcome outcome() const {
        return {model_->isExpanded(),
                model_->isPinnedOpen(),
                model_->selectedTab(),
                awake_.mode(),
                timer_.state(),
                timer_.label(),
                timerChanges_,
                targets_.looks,
                targets_.welcomes,
                settingsOpened_,
                store_.string(URLCommands::settingsPaneKey).value_or("")};
    }

    // Members initialise in declaration order. The directory must exist before the store's file
    // path is built, the store before the settings, and every service before commands_, which
    // holds references to them.
    test::TemporaryDirectory directory_;
    ManualClock clock_;
    test::NoLoginItem loginItem_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    // model_ is a unique_ptr so a test can reset it. commands_ reads the model through a lambda,
    // so after a reset it sees null.
    std::unique_ptr<NotchViewModel> model_ = std::make_unique<NotchViewModel>(
        laptop, NotchViewModel::Environment{clock_, preferences_, {}, {}, {}, {}});
    std::shared_ptr<test::FakePowerManagement> power_ =
        std::make_shared<test::FakePowerManagement>();
    KeepAwake awake_{{clock_, power_, std::make_shared<test::FakeProcessWatcher>(), nullptr}};
    FocusTimer timer_{{clock_, {}}};
    int timerChanges_ = 0;
    std::vector<QString> notices_;
    std::vector<bool> awakeChanges_;
    Targets targets_{&awake_, &timer_};
    int settingsOpened_ = 0;
    // The last two arguments are the primary-notch getter and the open-settings callback; the
    // callback only counts its calls.
    URLCommands commands_{{
        clock_,
        store_,
        &targets_,
        [this] { return model_.get(); },
        [this] { ++settingsOpened_; },
    }};
};

struct Case {
    const char* sentence;
    // Every URL in the list is handled, one after another, on the same fixture.
    std::vector<const char*> urls; ///< handled in order
    // How the outcome differs from the untouched one; empty: not at all.
    std::function<void(Outcome&)> change;
    bool focusRunning = false; ///< a 25-minute "Focus" run is on before the first URL
};

class Table : public Commands, public testing::WithParamInterface<Case> {};

// Each case starts from an untouched fixture. The optional focus run is set up first, and the
// case's change is applied to the expected Outcome after that, so the change can override the
// running timer's fields.
TEST_P(Table, EndsInTheExpectedState) {
    const Case& c = GetParam();
    Outcome expected;
    if (c.focusRunning) {
        // Preset 2 is the 25-minute "Focus" run that Case::focusRunning describes. The change
        // counter is zeroed afterwards so that only changes made by the URLs are counted.
        timer_.start(FocusTimer::presets()[2]);
        timerChanges_ = 0;
        expected.timer = runningFor(25);
        expected.timerLabel = QStringLiteral("Focus");
    }
    if (c.change) {
        c.change(expected);
    }
    for (const char* url : c.urls) {
        handle(url);
    }
    EXPECT_EQ(outcome(), expected);
}

void onWeather(Outcome& o) {
    o.expanded = true;
    o.tab = NotchTab::weather;
}

void expanded(Outcome& o) {
    o.expanded = true;
}

// An applied look opens the notch, while an unknown one is only recorded. The expected list holds
// just this one name because each look case handles a single URL.
std::function<void(Outcome&)> look(const char* name, bool applied) {
    return [=](Outcome& o) {
        o.looks = QStringList{QString::fromUtf8(name)};
        o.expanded = applied;
    };
}

// Settings opens exactly once, and the pane left in the store is the lower-cased word from the
// URL, or the stored "appearance" when none is given.
std::function<void(Outcome&)> settingsOn(const char* pane) {
    return [=](Outcome& o) {
        o.settingsOpened = 1;
        o.pane = QString::fromUtf8(pane);
    };
}

std::function<void(Outcome&)> awake(std::optional<Mode> mode) {
    return [=](Outcome& o) { o.awake = mode; };
}

// A URL-started run takes the label "Timer", replacing "Focus" when a focus run was on, and
// notifies the owner exactly once.
std::function<void(Outcome&)> timerRun(FocusTimer::Running running) {
    return [=](Outcome& o) {
        o.timer = running;
        o.timerLabel = QStringLiteral("Timer");
        o.timerChanges = 1;
    };
}

// This is an empty std::function: Table skips it, so the case expects the untouched Outcome.
const std::function<void(Outcome&)> nothing;

// The cases are grouped by command. Each sentence doubles as the test name through
// test::SentenceName. Several URLs in one case share one fixture, so a case that expects nothing
// proves that none of them changed anything. The large awake and timer numbers check rejection.
// For example, 153722867280912931 is the smallest minute count whose seconds, multiplied by 60,
// pass the largest signed 64-bit value of 9223372036854775807.
INSTANTIATE_TEST_SUITE_P(
    URLCommands, Table,
    testing::ValuesIn(std::vector<Case>{
        // Words and tabs.
        {"tab opens the notch on that tab", {"orlet://tab/weather"}, onWeather},
        {"words are lower cased", {"orlet://TAB/Weather"}, onWeather},
        {"a url without host reads its path", {"orlet:Tab/weather"}, onWeather},
        {"empty components query and fragment are ignored",
         {"orlet:///tab//weather/?tab=media#system"},
         onWeather},
        {"further words are ignored", {"orlet://tab/weather/media"}, onWeather},
        {"a name that is no tab does nothing", {"orlet://tab/nothing"}, nothing},
        {"tab alone does nothing", {"orlet://tab"}, nothing},
        {"hud does nothing", {"orlet://hud/volume"}, nothing},
        {"demo does nothing", {"orlet://demo/on"}, nothing},
        {"showcase does nothing whatever follows", {"orlet://Showcase/expand"}, nothing},
        {"no words do nothing", {"orlet://", "orlet:", "orlet:///"}, nothing},
        {"an unknown command does nothing", {"orlet://open/weather"}, nothing},
        // Opening and closing.
        {"expand opens", {"orlet://expand"}, expanded},
        {"pin opens and pins",
         {"orlet://pin"},
         [](Outcome& o) {
             // Pin both opens the notch and keeps it pinned, so both fields change.
             o.expanded = true;
             o.pinned = true;
         }},
        {"collapse closes and unpins", {"orlet://pin", "orlet://collapse"}, nothing},
        {"toggle opens a closed notch", {"orlet://toggle"}, expanded},
        {"toggle closes an open notch", {"orlet://expand", "orlet://toggle"}, nothing},
        // Looks.
        {"look applies a preset and opens", {"orlet://look/Ros%C3%A9"}, look("rosé", true)},
        {"look names in decomposed form match", {"orlet://look/Rose%CC%81"}, look("rosé", true)},
        {"dashes in a look stand for blanks",
         {"orlet://look/Follow-The-Music"},
         look("follow the music", true)},
        {"an unknown look leaves the notch closed", {"orlet://look/neon"}, look("neon", false)},
        {"look alone asks for nothing", {"orlet://look"}, nothing},
        // Windows.
        {"welcome shows the welcome window",
         {"orlet://welcome/again"},
         [](Outcome& o) { o.welcomes = 1; }},
        {"settings keeps the stored pane", {"orlet://settings"}, settingsOn("appearance")},
        {"settings with a pane stores it first",
         {"orlet://settings/Connections"},
         settingsOn("connections")},
        {"an escaped slash stays inside its word", {"orlet://settings/a%2Fb"}, settingsOn("a/b")},
        // Keep awake.
        {"awake on keeps awake until turned off", {"orlet://awake/ON"}, awake(Mode::indefinite())},
        {"awake off stops", {"orlet://awake/on", "orlet://awake/off"}, nothing},
        {"awake minutes keep awake until then", {"orlet://awake/30"}, awake(untilMinutes(30))},
        {"a plus sign is accepted", {"orlet://awake/+15"}, awake(untilMinutes(15))},
        {"negative minutes name the past", {"orlet://awake/-5"}, awake(untilMinutes(-5))},
        {"a long while is kept exactly", {"orlet://awake/1000000"}, awake(untilMinutes(1'000'000))},
        {"awake minutes replace awake on",
         {"orlet://awake/on", "orlet://awake/30"},
         awake(untilMinutes(30))},
        {"awake without a number does nothing",
         {"orlet://awake", "orlet://awake/abc", "orlet://awake/1.5", "orlet://awake/0x10",
          "orlet://awake/%205", "orlet://awake/5%20", "orlet://awake/-", "orlet://awake/+",
          "orlet://awake/--5", "orlet://awake/%D9%A3"},
         nothing},
        {"awake minutes whose seconds overflow do nothing",
         {"orlet://awake/153722867280912931", "orlet://awake/-153722867280912931",
          "orlet://awake/99999999999999999999"},
         nothing},
        {"awake beyond what the clock can hold does nothing",
         {"orlet://awake/1000000000", "orlet://awake/-1000000000", "orlet://awake/150000000"},
         nothing},
        // Focus timer.
        {"timer minutes start a timer", {"orlet://timer/25"}, timerRun(runningFor(25))},
        {"timer minutes replace a running focus session",
         {"orlet://timer/5"},
         timerRun(runningFor(5)),
         true},
        {"timer with anything else resets a running timer",
         {"orlet://timer/abc"},
         [](Outcome& o) {
             // A reset moves the timer to Idle but keeps the "Focus" label set up by the focus
             // run, since expected.timerLabel is left as it was.
             o.timer = FocusTimer::Idle{};
             o.timerChanges = 1;
         },
         true},
        {"resetting an idle timer still tells its owner",
         {"orlet://timer/1.5"},
         [](Outcome& o) { o.timerChanges = 1; }},
        {"negative timer minutes end at once",
         {"orlet://timer/-5"},
         timerRun(FocusTimer::Running{origin.now(), -300})},
        {"timer alone does nothing", {"orlet://timer"}, nothing, true},
        {"timer minutes too large to count leave a running timer alone",
         {"orlet://timer/99999999999999999999", "orlet://timer/1000000000",
          "orlet://timer/153722867"},
         nothing,
         true},
    }),
    test::SentenceName{});

// With the model gone, the getter returns null, and every command listed is ignored, including the
// ones that never touch the notch. The stored pane stays "appearance" and no service is started.
TEST_F(Commands, WithoutAPrimaryNotchNothingHappens) {
    model_.reset();
    for (const char* url : {"orlet://welcome", "orlet://settings/connections", "orlet://awake/on",
                            "orlet://timer/5", "orlet://look/ember"}) {
        handle(url);
    }
    EXPECT_EQ(store_.string(URLCommands::settingsPaneKey), "appearance");
    EXPECT_EQ(targets_.welcomes, 0);
    EXPECT_EQ(settingsOpened_, 0);
    EXPECT_TRUE(targets_.looks.isEmpty());
    EXPECT_FALSE(awake_.isActive());
    EXPECT_TRUE(timer_.isIdle());
    EXPECT_EQ(timerChanges_, 0);
}

// An application without keep-awake and focus timer still answers every other command, and
// says on the debug log which ones it ignored.
TEST_F(Commands, WithoutKeepAwakeAndTimerTheOtherCommandsStillWork) {
    // Both services are absent, so awake and timer commands reach no service. The fixture's awake_
    // and timer_ stay untouched, which is why outcome() still shows them as off and idle.
    Targets partial(nullptr, nullptr);
    URLCommands commands{{
        clock_,
        store_,
        &partial,
        [this] { return model_.get(); },
        [this] { ++settingsOpened_; },
    }};
    // LogCapture records Qt log messages from here on, so only messages from the commands below
    // are collected.
    test::LogCapture log;
    for (const char* url :
         {"orlet://awake/on", "orlet://timer/25", "orlet://tab/weather", "orlet://look/ember",
          "orlet://welcome", "orlet://settings/general", "orlet://awake", "orlet://timer"}) {
        commands.handle(QUrl(QString::fromUtf8(url)));
    }
    // Only the tab, settings, look and welcome commands act. The look and welcome calls go to
    // partial, not to the fixture's targets_, so they are checked apart from outcome().
    Outcome expected;
    expected.expanded = true;
    expected.tab = NotchTab::weather;
    expected.settingsOpened = 1;
    expected.pane = QStringLiteral("general");
    EXPECT_EQ(outcome(), expected);
    EXPECT_EQ(partial.looks, QStringList{"ember"});
    EXPECT_EQ(partial.welcomes, 1);
    QStringList debug;
    for (const auto& line : log.lines()) {
        // The notch's own opening is logged too; only what the commands said counts here.
        if (line.type == QtDebugMsg && line.message.startsWith(QLatin1String("URL command"))) {
            debug << line.message;
        }
    }
    // Only the commands with an argument, "awake/on" and "timer/25", log that they were ignored;
    // the bare "awake" and "timer" log nothing.
    EXPECT_EQ(debug, (QStringList{"URL command \"awake\" ignored: no keep-awake service",
                                  "URL command \"timer\" ignored: no focus timer"}))
        << "commands without their argument are no commands at all";
}

TEST_F(Commands, APinnedNotchStaysOpenWhenThePointerLeaves) {
    struct Opening {
        const char* url;
        bool staysOpen;
    };
    // Both openings run on the same fixture, so each loop pass collapses the notch first and
    // starts from a closed state.
    for (const Opening opening : {Opening{"orlet://expand", false}, Opening{"orlet://pin", true}}) {
        SCOPED_TRACE(opening.url);
        model_->collapse();
        handle(opening.url);
        clock_.advance(2s); // past the grace a programmatic open gets
        // The pointer first comes into the notch near the top middle of the display and then moves
        // far away. This is the exit that closes an unpinned notch after the wait below.
        model_->pointerMoved({720, 895});
        clock_.advance(100ms);
        model_->pointerMoved({100, 100});
        clock_.advance(1s);
        EXPECT_EQ(model_->isExpanded(), opening.staysOpen);
    }
}

// "awake/0" starts a mode that ends at the current instant. Starting takes holds on the fake power
// management. Advancing by zero lets the service see that its end has come, so it releases every
// hold and reports on, then off.
TEST_F(Commands, AwakeZeroStartsAndTheServiceEndsItAtOnce) {
    handle("orlet://awake/0");
    EXPECT_EQ(awake_.mode(), untilMinutes(0));
    EXPECT_EQ(power_->held, 2);
    clock_.advance(0s);
    EXPECT_FALSE(awake_.isActive());
    EXPECT_EQ(power_->held, 0);
    EXPECT_EQ(awakeChanges_, (std::vector<bool>{true, false}));
}

// The end is exact: a millisecond before 30 minutes the service is still active, and at 30 minutes
// it has stopped.
TEST_F(Commands, AwakeMinutesEndOnTime) {
    handle("orlet://awake/30");
    clock_.advance(30min - 1ms);
    EXPECT_TRUE(awake_.isActive());
    clock_.advance(1ms);
    EXPECT_FALSE(awake_.isActive());
}

// "stop" is no number, so the command resets the running 25-minute preset. An hour later, well
// past its original end, no alert has been shown.
TEST_F(Commands, AResetTimerNeverAnnouncesItsEnd) {
    timer_.start(FocusTimer::presets()[2]);
    clock_.advance(10min);
    handle("orlet://timer/stop");
    clock_.advance(1h);
    EXPECT_TRUE(timer_.isIdle());
    EXPECT_TRUE(notices_.empty());
}

// A URL-started run ends on the clock like any other run and shows the timer's "Done" alert once.
TEST_F(Commands, TimerMinutesRunOutWithTheTimerNotice) {
    handle("orlet://timer/2");
    clock_.advance(2min);
    EXPECT_TRUE(timer_.isIdle());
    EXPECT_EQ(notices_, (std::vector<QString>{"Timer done"}));
}

} // namespace
} // namespace orlet
