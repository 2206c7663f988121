// The closed notch's wings follow the services: each one is built for real over fakes of its
// platform, wired to the coordinator, and driven the way the platform would.
#include "Activity/ActivityCenter.h"
#include "App/LiveActivityWiring.h"
#include "App/ServiceCommandTargets.h"
#include "App/SettingsNotchPreferences.h"
#include "Awake/KeepAwake.h"
#include "AwakeFakes.h"
#include "FakeSystemSource.h"
#include "FakeWallpaperSource.h"
#include "Media/NowPlayingService.h"
#include "MediaFakes.h"
#include "NoLoginItem.h"
#include "Notch/NotchCoordinator.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "Settings/Appearance.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "Today/FocusTimer.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

using test::FakePointer;
using test::FakeScreens;
using test::FakeSurface;

// Counts the asks but never calls back, so an application not allowed beforehand stays unanswered.
class SilentPrompt : public ApprovalPrompt {
public:
    void ask(const Request&, std::function<void(bool)>) override { ++asked; }
    int asked = 0;
};

// Records start and stop through the referenced flag, so the tests can see whether the activity
// center listens. Sends go nowhere.
class NoServer : public ActivityTransport {
public:
    explicit NoServer(bool& listening) : listening_(listening) {}
    void start() override { listening_ = true; }
    void stop() override { listening_ = false; }
    void send(const ActivityMessage&, int) override {}

private:
    bool& listening_;
};

// The identity reported for fd 5. Its id matches the entry that the fixture stores as allowed.
const ClientIdentity terminal{"org.gnome.Terminal", "Terminal",
                              "/usr/share/applications/org.gnome.Terminal.desktop"};

// One newline-terminated nowPlaying line as the helper would print it, with the artist fixed to
// "Band".
std::string nowPlaying(const std::string& title, bool playing) {
    return R"({"type":"nowPlaying","title":")" + title + R"(","artist":"Band","playing":)" +
           (playing ? "true" : "false") + "}\n";
}

// Every service of the closed notch over fakes, wired by a started coordinator with two
// displays.
class Wired : public testing::Test {
protected:
    // Members are built in declaration order, so the store, the clock and the fakes exist before
    // this body runs. The body then builds now playing and the activity center, then the wiring
    // that takes pointers to both, then the coordinator that takes the wiring. The center's
    // transient callback reaches coordinator_ through this, and that member is assigned only at
    // the end.
    Wired() {
        // The terminal was allowed earlier, so its activities show without asking.
        store_.set(QStringLiteral("activity.apps"),
                   QByteArray(R"([{"id":"org.gnome.Terminal","name":"Terminal","allowed":true}])"));
        // Display 1 sits at the origin and is the primary one; display 2 lies to its right.
        screens_.list = {test::fakeDisplay(1, {0, 0, 1440, 900}, true),
                         test::fakeDisplay(2, {1440, 0, 1280, 800}, false)};

        // A raw pointer is kept before ownership moves into the service, so the tests can speak as
        // the helper afterwards.
        auto launcher = std::make_unique<test::FakeHelperLauncher>();
        launcher_ = launcher.get();
        nowPlaying_ = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
            clock_,
            std::move(launcher),
            std::make_unique<test::FakeNativePlayers>(),
            std::make_unique<test::FakeBackgroundTasks>(),
            [](const std::string&) { return std::optional<DesktopEntry>(); },
            nullptr,
        });
        center_ = std::make_unique<ActivityCenter>(ActivityCenter::Environment{
            clock_, store_, prompt_,
            [this](const TransientActivity& activity) { coordinator_->showTransient(activity); },
            [this](const std::string&, ActivityTransport::Events) {
                // The socket path and the event handlers are ignored; only listening_ reflects
                // start and stop.
                return std::make_unique<NoServer>(listening_);
            },
            "/tmp/orlet-test.sock", nullptr});

        wiring_ = std::make_unique<LiveActivityWiring>(LiveActivityWiring::Environment{
            clock_,
            nowPlaying_.get(),
            [this] {
                started_.push_back("hud");
                // Records whether now playing already had its onChange when the first start hook
                // ran, which checks that now playing is hooked before the other services start.
                nowPlayingHookedFirst_ = nowPlaying_->onChange != nullptr;
            },
            &timer_,
            [this] { started_.push_back("calendar"); },
            [this] { started_.push_back("weather alerts"); },
            [this] { started_.push_back("clipboard"); },
            &awake_,
            center_.get(),
            &monitor_,
            &settings_,
        });
        coordinator_ = std::make_unique<NotchCoordinator>(NotchCoordinator::Environment{
            clock_,
            preferences_,
            store_,
            screens_,
            pointer_,
            [](NotchViewModel&, const DisplayInfo&) { return std::make_unique<FakeSurface>(); },
            {},
            {},
            {},
            wiring_.get(),
            &targets_,
        });
        coordinator_->start();
        // The helper's ready line is fed right after start, as the helper itself would send it
        // once launched.
        launcher_->say(R"({"type":"ready"})"
                       "\n");
        for (std::uint32_t id : {1u, 2u}) {
            // A pop counts each time popBoost changes to a positive value. Falls back to zero are
            // not counted.
            QObject::connect(&model(id), &NotchViewModel::popBoostChanged, [this, id] {
                if (model(id).popBoost() > 0) {
                    ++pops_[id];
                }
            });
            QObject::connect(&model(id), &NotchViewModel::transientChanged, [this, id] {
                // Only display 1's transients are recorded, so the alert tests read the latest one
                // from shown_.
                if (id == 1 && model(1).transient()) {
                    shown_.push_back(*model(1).transient());
                }
            });
        }
    }

    // Destroying the coordinator here comes before pops_ and shown_, which are declared after it
    // and would otherwise go first while the connected lambdas can still write to them.
    ~Wired() override { coordinator_.reset(); }

    // at() throws for a display id that has no controller.
    NotchViewModel& model(std::uint32_t id) { return coordinator_->controllers().at(id)->model(); }
    std::optional<LiveActivity> wings() { return model(1).liveActivity(); }

    void play(const std::string& title, bool playing = true) {
        launcher_->say(nowPlaying(title, playing));
    }
    void agent(const std::string& line) {
        // The first line connects fd 5 as the terminal, exactly once; every later line arrives on
        // that same connection.
        if (!connected_) {
            center_->connected(5, terminal);
            connected_ = true;
        }
        center_->received(5, line);
    }
    // Lets every pop run out, so the next one counts.
    void settle() {
        // One second is enough for the test's pops to run out; the counts and the recorded
        // transients are cleared along with them.
        clock_.advance(1s);
        pops_.clear();
        shown_.clear();
    }
    int pops(std::uint32_t id) const {
        const auto found = pops_.find(id);
        return found == pops_.end() ? 0 : found->second;
    }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    // The store file lives in the temporary directory, which is declared first so that it outlives
    // the store.
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    test::NoLoginItem loginItem_;
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    FakeScreens screens_;
    FakePointer pointer_;
    SilentPrompt prompt_;
    bool listening_ = false;
    bool connected_ = false;
    test::FakeHelperLauncher* launcher_ = nullptr;
    std::unique_ptr<NowPlayingService> nowPlaying_;
    FocusTimer timer_{FocusTimer::Environment{clock_, [] {}}};
    std::shared_ptr<test::FakePowerManagement> power_ =
        std::make_shared<test::FakePowerManagement>();
    KeepAwake awake_{KeepAwake::Environment{clock_, power_,
                                            std::make_shared<test::FakeProcessWatcher>(),
                                            [] { return std::vector<RunningApp>(); }}};
    std::shared_ptr<test::FakeSystemSource> source_ = std::make_shared<test::FakeSystemSource>();
    SystemMonitor monitor_{clock_, std::make_unique<SamplerHub>(source_), [] { return 1.0; },
                           [] { return false; }};
    test::FakeWallpaperSource wallpaper_;
    Appearance appearance_{Appearance::Environment{store_, wallpaper_, nullptr}};
    std::unique_ptr<ActivityCenter> center_;
    std::vector<std::string> started_;
    ServiceCommandTargets targets_{
        {&awake_, &timer_, &appearance_, [this] { started_.push_back("welcome"); }}};
    std::unique_ptr<LiveActivityWiring> wiring_;
    std::unique_ptr<NotchCoordinator> coordinator_;
    bool nowPlayingHookedFirst_ = false;
    std::map<std::uint32_t, int> pops_;
    std::vector<TransientActivity> shown_;
};

TEST_F(Wired, StartWiresTheServicesInOrderAndNothingClaimsTheWings) {
    // start runs the hooks in this fixed order, launches the helper once and makes the center
    // listen, while the wings stay empty on both displays.
    EXPECT_EQ(started_,
              (std::vector<std::string>{"hud", "calendar", "weather alerts", "clipboard"}));
    EXPECT_EQ(launcher_->launches.size(), 1u) << "the now playing helper runs";
    EXPECT_TRUE(nowPlayingHookedFirst_);
    EXPECT_TRUE(listening_) << "the activity center listens";
    EXPECT_EQ(wings(), std::nullopt);
    EXPECT_EQ(model(2).liveActivity(), std::nullopt);
    EXPECT_FALSE(monitor_.pinnedDemand());
    EXPECT_FALSE(monitor_.isRunning());
}

// Each row turns states on from the lowest rank up; the winner is the highest one on.
struct RankCase {
    const char* sentence;
    std::vector<std::string> on;
    std::optional<LiveActivity> winner;
};

// The full fixture for each row, so every state is turned on over a freshly started coordinator.
class Ranking : public Wired, public testing::WithParamInterface<RankCase> {};

TEST_P(Ranking, TheHighestStateOnWins) {
    for (const std::string& state : GetParam().on) {
        if (state == "demo") {
            coordinator_->setDemoLiveActivity(true);
        } else if (state == "cpu") {
            settings_.setPinCPU(true);
            // Changing the pinned setting is followed by refreshLiveActivity, so the wings are
            // worked out again with the new setting.
            coordinator_->refreshLiveActivity(false);
        } else if (state == "awake") {
            awake_.start(KeepAwake::Mode::indefinite());
        } else if (state == "music") {
            play("Song");
        } else if (state == "paused music") {
            play("Song", false);
        } else if (state == "agent") {
            agent(R"({"type":"activity.start","id":"a","title":"Claude Code","kind":"agent"})");
        } else if (state == "waiting agent") {
            agent(R"({"type":"activity.start","id":"a","title":"Claude Code","kind":"agent",)"
                  R"("state":"waiting"})");
        } else if (state == "timer") {
            timer_.startMinutes(25);
        } else if (state == "paused timer") {
            timer_.startMinutes(25);
            timer_.pause();
        }
    }
    EXPECT_EQ(wings(), GetParam().winner);
    EXPECT_EQ(model(2).liveActivity(), GetParam().winner) << "every display shows the same";
    // Only a CPU winner puts a pinned demand on the monitor.
    EXPECT_EQ(monitor_.pinnedDemand(), GetParam().winner == LiveActivity::cpu);
}

// Taken together, the rows give this order: an agent waiting for the user, then the timer (running
// or paused), then an ordinary agent, then music, keep-awake, the pinned CPU and the demo. Paused
// music claims nothing.
INSTANTIATE_TEST_SUITE_P(
    Wings, Ranking,
    testing::Values(
        RankCase{"demo", {"demo"}, LiveActivity::demo},
        RankCase{"the pinned CPU beats the demo", {"demo", "cpu"}, LiveActivity::cpu},
        RankCase{"keep-awake beats the CPU", {"cpu", "awake"}, LiveActivity::awake},
        RankCase{"music beats keep-awake", {"cpu", "awake", "music"}, LiveActivity::nowPlaying},
        RankCase{"paused music claims nothing", {"paused music"}, std::nullopt},
        RankCase{"an agent beats music", {"music", "agent"}, LiveActivity::agent},
        RankCase{"a timer beats an ordinary agent", {"agent", "timer"}, LiveActivity::timer},
        RankCase{"a paused timer beats music", {"music", "paused timer"}, LiveActivity::timer},
        RankCase{"an agent waiting for the user beats the timer",
                 {"music", "timer", "waiting agent"},
                 LiveActivity::agent}),
    test::SentenceName{});

TEST_F(Wired, PinningTheCPUShowsItsWingPopsEachClosedNotchOnceAndSamples) {
    // Settling first keeps the pops from start out of the counts below.
    settle();
    settings_.setPinCPU(true);
    coordinator_->refreshLiveActivity(false);
    EXPECT_EQ(wings(), LiveActivity::cpu);
    EXPECT_EQ(pops(1), 1);
    EXPECT_EQ(pops(2), 1);
    EXPECT_TRUE(monitor_.pinnedDemand());
    // Sampling follows the demand, so it stops as soon as music takes the wings.
    EXPECT_TRUE(monitor_.isRunning()) << "the CPU wing samples with the notch closed";

    play("Song");
    EXPECT_EQ(wings(), LiveActivity::nowPlaying);
    EXPECT_FALSE(monitor_.pinnedDemand());
    EXPECT_FALSE(monitor_.isRunning()) << "nobody looks at the figures any more";
}

TEST_F(Wired, ANewTrackPopsTheClosedNotchesButTheSameTrackAgainDoesNot) {
    play("One");
    // The first track and its pop are cleared, so only the change to "Two" is counted.
    settle();
    play("Two");
    EXPECT_EQ(wings(), LiveActivity::nowPlaying);
    EXPECT_EQ(pops(1), 1);
    EXPECT_EQ(pops(2), 1);

    settle();
    // The same title with only an elapsed time added, and then a pause, changes no track. The
    // pause also leaves the wings empty, since paused music claims nothing.
    launcher_->say(R"({"type":"nowPlaying","title":"Two","artist":"Band","playing":true,)"
                   R"("elapsed":12})"
                   "\n");
    play("Two", false);
    EXPECT_EQ(pops(1), 0) << "progress and pausing are no news";
    EXPECT_EQ(wings(), std::nullopt);

    // An open notch stays as it is.
    model(2).expand();
    settle();
    play("Three");
    EXPECT_EQ(pops(1), 1);
    EXPECT_EQ(pops(2), 0);
}

TEST_F(Wired, AnActivityNeedingTheUserPopsAndTakesTheWingsFromTheTimer) {
    timer_.startMinutes(25);
    agent(R"({"type":"activity.start","id":"a","title":"Claude Code","kind":"agent"})");
    // The settle clears the start's pop, so the waiting update alone must produce at least one.
    settle();
    agent(R"({"type":"activity.update","id":"a","state":"waiting"})");
    EXPECT_EQ(wings(), LiveActivity::agent);
    EXPECT_GE(pops(1), 1);

    agent(R"({"type":"activity.update","id":"a","state":"running"})");
    // Only the waiting state outranks the timer. Once the timer stops, the running agent holds the
    // wings again.
    EXPECT_EQ(wings(), LiveActivity::timer) << "an ordinary activity leaves the timer ahead";
    timer_.stop();
    EXPECT_EQ(wings(), LiveActivity::agent);
}

TEST_F(Wired, AnotherCallForTheUserPopsTheNotchEvenWhenTheWingsStay) {
    agent(R"({"type":"activity.start","id":"a","title":"Claude Code","kind":"agent"})");
    settle();
    // The agent already held the wings, but the new call for the user still pops each closed notch
    // once.
    agent(R"({"type":"activity.update","id":"a","state":"waiting","step":"Allow Bash?"})");
    EXPECT_EQ(wings(), LiveActivity::agent);
    EXPECT_EQ(pops(1), 1);
    EXPECT_EQ(pops(2), 1);
    settle();
    agent(R"({"type":"activity.update","id":"a","state":"running"})");
    EXPECT_EQ(pops(1), 0) << "back to work is no call for the user";
}

TEST_F(Wired, AFinishedFocusSessionSaysSoOnTheNotch) {
    timer_.startMinutes(1);
    settle();
    // Sixty seconds end the one-minute session. The timer then leaves the wings, and display 1
    // gets a "Timer done" alert.
    clock_.advance(60s);
    EXPECT_EQ(wings(), std::nullopt);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back().asAlert()->text, QStringLiteral("Timer done"));
}

// One row: its label, a mode built from the current date, and the alert text expected when the
// mode starts.
struct AwakeCase {
    const char* sentence;
    std::function<KeepAwake::Mode(Clock::Date now)> mode;
    QString text;
};

class AwakePopUps : public Wired, public testing::WithParamInterface<AwakeCase> {};

TEST_P(AwakePopUps, TurningKeepAwakeOnAndOffSaysSoOnTheNotch) {
    settle();
    // The mode is built from the manual clock's date, so the until cases end at an exact offset
    // from now.
    awake_.start(GetParam().mode(clock_.date()));
    EXPECT_EQ(wings(), LiveActivity::awake);
    ASSERT_FALSE(shown_.empty());
    // Starting shows a warning alert with the cup symbol and the mode's text; stopping shows
    // "Sleep OK" with the moon symbol.
    EXPECT_EQ(shown_.back(),
              TransientActivity::alert(QStringLiteral("cup.and.saucer.fill"), GetParam().text,
                                       TransientActivity::Severity::warning));

    settle();
    awake_.stop();
    EXPECT_EQ(wings(), std::nullopt);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back(),
              TransientActivity::alert(QStringLiteral("moon.zzz.fill"), QStringLiteral("Sleep OK"),
                                       TransientActivity::Severity::warning));
}

// Sixty-five minutes read as "1h 5m". 29 minutes 31 seconds round up to "30m". A mode that runs
// while an application runs shows plain "Awake", and an indefinite mode shows the infinity sign.
INSTANTIATE_TEST_SUITE_P(
    Modes, AwakePopUps,
    testing::Values(
        AwakeCase{"sixty-five minutes",
                  [](Clock::Date now) { return KeepAwake::Mode::until(now + 65min); },
                  QStringLiteral("Awake 1h 5m")},
        AwakeCase{"rounded to the nearest minute",
                  [](Clock::Date now) { return KeepAwake::Mode::until(now + 29min + 31s); },
                  QStringLiteral("Awake 30m")},
        AwakeCase{"while an application runs",
                  [](Clock::Date) { return KeepAwake::Mode::whileRunning(4242, "Firefox"); },
                  QStringLiteral("Awake")},
        AwakeCase{"indefinitely", [](Clock::Date) { return KeepAwake::Mode::indefinite(); },
                  QStringLiteral("Awake \u221E")}),
    test::SentenceName{});

TEST_F(Wired, URLCommandsReachTheServicesAndThePrimaryNotch) {
    settle();
    // awake/65 keeps the machine awake for sixty-five minutes and shows the same text as the
    // sixty-five minute case above.
    coordinator_->handle(QUrl("orlet://awake/65"));
    EXPECT_EQ(wings(), LiveActivity::awake);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back().asAlert()->text, QStringLiteral("Awake 1h 5m"));

    coordinator_->handle(QUrl("orlet://timer/25"));
    EXPECT_EQ(wings(), LiveActivity::timer);
    coordinator_->handle(QUrl("orlet://timer/off"));
    // Turning the timer off leaves keep-awake as the highest state that is still on.
    EXPECT_EQ(wings(), LiveActivity::awake) << "the reset timer gives the wings back";

    // A percent-encoded name picks a preset, and the notch expands on the primary display only.
    coordinator_->handle(QUrl("orlet://look/Ros%C3%A9"));
    EXPECT_TRUE(appearance_.isCurrent(Appearance::presets()[4]));
    EXPECT_TRUE(model(1).isExpanded()) << "on the primary display";
    EXPECT_FALSE(model(2).isExpanded());

    coordinator_->handle(QUrl("orlet://welcome"));
    EXPECT_EQ(started_.back(), "welcome");
}

TEST_F(Wired, StoppingEndsTheHelperAndTheServerAndUnhooksEveryCallback) {
    settings_.setPinCPU(true);
    // The CPU wing is showing, so the monitor is sampling when stop is called.
    coordinator_->refreshLiveActivity(false);
    coordinator_->stop();
    EXPECT_TRUE(launcher_->last().inputClosed) << "the helper is told to end";
    EXPECT_FALSE(listening_);
    EXPECT_FALSE(monitor_.isRunning());
    EXPECT_EQ(nowPlaying_->onChange, nullptr);
    EXPECT_EQ(center_->onChange, nullptr);
    settings_.setPinCPU(false);
    settings_.setPinCPU(true);
    // Even a refresh forced after stop finds no wing to show, so the monitor stays idle.
    coordinator_->refreshLiveActivity(true);
    EXPECT_FALSE(monitor_.isRunning()) << "no wing shows, so nothing samples";
    // The services live on after the notch; changes must not reach it.
    coordinator_.reset();
    // These changes go to live services after the coordinator has been reset; the test passes only
    // if nothing reaches the destroyed notch.
    awake_.start(KeepAwake::Mode::indefinite());
    timer_.startMinutes(5);
}

} // namespace
} // namespace orlet
