/*
 * Tests the HUD as it starts against real peers: a private dbus-daemon standing in for the system
 * bus, a real PulseAudio server or a socket path nothing listens on, and dbusmock playing UPower.
 * The fixture points DBUS_SYSTEM_BUS_ADDRESS at its own bus before each HUD is built, so the HUD
 * finds that bus the way it would find the user's. Every pop-up the HUD would show lands in
 * `shown`, and the cases check what appeared, how many times, and with which values.
 */
#include "HUD/LinuxHUD.h"

#include "MockSystemBus.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Platform/Preferences.h"
#include "PulseServer.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::MockSystemBus;
using LevelKind = TransientActivity::LevelKind;

// Waits on a real peer while the event loop delivers its answers.
bool settles(const std::function<bool()>& condition) {
    // Events are processed before each check so the HUD's D-Bus and PulseAudio answers reach it
    // while test::eventually polls.
    return test::eventually([&condition] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// An environment variable for one scope. The system bus and the PulseAudio server are found
// through the environment, as the application finds the user's own.
class ScopedVariable {
public:
    // Remembers any earlier value so the destructor can put it back; setenv's last argument 1
    // overwrites an existing value.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* previous = std::getenv(name)) {
            previous_ = previous;
        }
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it was unset before.
    ~ScopedVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> previous_;
};

// The HUD on a system bus of the test's own (each case runs in a process of its own, so the
// process-wide system bus is that one), without an X display.
class LinuxHUDTest : public testing::Test {
protected:
    void SetUp() override {
        // A bus that failed to start ends the case here, before any HUD tries to connect to it.
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
        Preferences::registerDefaults(defaults);
    }

    // The callback records every activity the HUD would show; the test inspects `shown`
    // afterwards.
    std::unique_ptr<LinuxHUD> makeHUD() {
        return std::make_unique<LinuxHUD>(
            clock, defaults,
            [this](const TransientActivity& activity) { shown.push_back(activity); }, nullptr,
            nullptr);
    }

    MockSystemBus bus;
    // Declared after `bus` so the address exists when it is set, and destroyed before `bus`, so
    // the variable is restored while the daemon still runs.
    ScopedVariable systemBus{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()};
    test::TemporaryDirectory directory;
    // Depends on `directory` being declared above it, so the file's directory exists first.
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string())};
    ManualClock clock;
    std::vector<TransientActivity> shown;
};

TEST_F(LinuxHUDTest, WithNoPeerAtAllEveryPartStartsAbsentAndNothingIsShown) {
    // A socket path in the empty temporary directory, so the audio connection can only fail.
    ScopedVariable pulse{"PULSE_SERVER", "unix:" + (directory.path() / "none").string()};
    // Both settings are on so the system HUD replacement and the AirPods part try to start even
    // with no peers.
    defaults.set("hud.replaceSystem", true);
    defaults.set("airpods.enabled", true);
    auto hud = makeHUD();
    hud->start();

    EXPECT_FALSE(hud->controller().isTrusted());
    EXPECT_FALSE(hud->controller().isReplacingSystemHUD());
    EXPECT_TRUE(hud->controller().isWaitingForTrust());
    EXPECT_TRUE(hud->controller().alerts().isRunning());
    EXPECT_TRUE(hud->controller().airPods().isRunning());

    // The failed connection and a few trust checks, well before the first load sample.
    for (int second = 0; second < 5; ++second) {
        QCoreApplication::processEvents();
        clock.advance(1s);
    }
    // Key, HUD and media-key input all arrive while audio has no volume; none of them may produce
    // a pop-up.
    hud->keyReceived(122, 0, true, 0);
    hud->controller().showVolume();
    hud->controller().handle({MediaKey::soundUp, true, false}, 0);

    EXPECT_EQ(hud->audio().volume(), std::nullopt);
    EXPECT_FALSE(hud->audio().isMuted());
    EXPECT_FALSE(hud->controller().isTrusted());
    EXPECT_FALSE(hud->controller().isReplacingSystemHUD());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LinuxHUDTest, AnOutsideVolumeChangeShowsOneLevelWithTheNewValue) {
    test::PulseServer server;
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
    ScopedVariable pulse{"PULSE_SERVER", server.address()};
    auto hud = makeHUD();
    hud->start();
    // The server's sink starts at full volume; reading it in is the first value and must not pop
    // up.
    ASSERT_TRUE(settles([&hud] { return hud->audio().volume() == 1.0; }));
    EXPECT_TRUE(shown.empty()) << "finding the output is no change";

    // The change comes from outside the HUD through pactl, as another program would make it.
    ASSERT_EQ(server.pactl({"set-sink-volume", "orlet_test", "30%"}).exitCode, 0);
    ASSERT_TRUE(settles([this] { return !shown.empty(); }));
    // A later change: a second pop-up for the first one would have come before it.
    ASSERT_EQ(server.pactl({"set-sink-mute", "orlet_test", "1"}).exitCode, 0);
    ASSERT_TRUE(settles([this] { return shown.size() >= 2; }));

    // Exactly two pop-ups: one for the 30 % change and one for muting. Both carry 0.30, and only
    // the second is muted.
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<std::pair<const TransientActivity::Level*, bool>> expected = {
        {shown[0].asLevel(), false}, {shown[1].asLevel(), true}};
    for (const auto& [level, muted] : expected) {
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->kind, LevelKind::volume);
        EXPECT_NEAR(level->value, 0.30, 0.0001);
        EXPECT_EQ(level->muted, muted);
    }
    EXPECT_NEAR(*hud->audio().volume(), 0.30, 0.0001);
    EXPECT_TRUE(hud->audio().isMuted());
}

TEST_F(LinuxHUDTest, PluggingInAsUPowerReportsItShowsCharging) {
    const QString upower = QStringLiteral("org.freedesktop.UPower");
    const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
    // dbusmock serves org.freedesktop.UPower; the devices are added by hand below.
    ASSERT_TRUE(bus.start("upower", upower));
    // Each device is added as a mock object and then announced with DeviceAdded, as UPower
    // announces a new device.
    const auto add = [&](const QString& name, const QVariantMap& properties) {
        const QString path = upowerPath + QStringLiteral("/devices/") + name;
        bus.addObject(upower, upowerPath, path, QStringLiteral("org.freedesktop.UPower.Device"),
                      properties);
        bus.emitSignal(upower, upowerPath, upower, QStringLiteral("DeviceAdded"),
                       QStringLiteral("o"), {QVariant::fromValue(QDBusObjectPath(path))});
    };
    // Mains power starts offline, so the battery is on its own before the HUD starts.
    add(QStringLiteral("line_power_AC"),
        {{"Type", 1u}, {"PowerSupply", true}, {"Online", false}, {"NativePath", "AC"}});
    add(QStringLiteral("battery_BAT0"), {{"Type", 2u},
                                         {"PowerSupply", true},
                                         {"IsPresent", true},
                                         {"NativePath", "BAT0"},
                                         {"Percentage", 55.0},
                                         {"State", 2u},
                                         {"TimeToEmpty", qint64(3600)},
                                         {"TimeToFull", qint64(0)}});
    auto hud = makeHUD();
    hud->start();
    // The HUD read the battery at start, so later property changes are compared with that first
    // reading.
    ASSERT_TRUE(hud->controller().power().last().has_value()) << "the battery is watched";

    // The battery changes State and TimeToFull first, then the mains goes online; the HUD shows
    // charging from both.
    bus.mock(upower, upowerPath, QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(upowerPath + "/devices/battery_BAT0")),
              QVariantMap{{"State", 1u}, {"TimeToFull", qint64(1800)}}});
    bus.mock(upower, upowerPath, QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(upowerPath + "/devices/line_power_AC")),
              QVariantMap{{"Online", true}}});
    ASSERT_TRUE(settles([this] { return !shown.empty(); }));
    // The mock's 55 % and 1800 s TimeToFull appear as the 0.55 and 30 of the expected activity.
    EXPECT_EQ(shown.front(), TransientActivity::charging(0.55, 30));
}

} // namespace
} // namespace orlet
