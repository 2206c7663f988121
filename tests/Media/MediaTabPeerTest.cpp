/*
 * Runs the media tab end to end against real processes: the helper of this build launched through
 * QtHelperLauncher, a Python MPRIS test player on a private D-Bus session bus, and a PulseAudio
 * server of the test's own. The fixture starts the bus and the player first and points the process
 * environment at the bus, so the helper inherits it. It then wires the now playing service, the
 * lyrics service, the volume monitor and the view model, and starts the service last. Tests steer
 * the player by writing JSON lines to its standard input and read its JSON output to see which
 * MPRIS calls the tab made.
 */
#include "HUD/AudioState.h"
#include "HUD/PulseSystemVolume.h"
#include "HUD/VolumeMonitor.h"
#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "Media/QtHelperLauncher.h"
#include "Media/ThreadPoolTasks.h"
#include "Media/views/MediaViewModel.h"
#include "MediaFakes.h"
#include "MediaPeers.h"
#include "Platform/DefaultsStore.h"
#include "Platform/SystemClock.h"
#include "PulseServer.h"
#include "TemporaryDirectory.h"
#include "ViewHarness.h"

#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using test::Peer;

// The helper finds its session bus in the environment it inherits.
class SessionBusVariable {
public:
    // Keeps the earlier value so the destructor can put it back once the fixture is torn down.
    explicit SessionBusVariable(const QString& address)
        : previous_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~SessionBusVariable() { qputenv("DBUS_SESSION_BUS_ADDRESS", previous_); }

private:
    QByteArray previous_;
};

// The tab on the real helper of this build following a test MPRIS player on a private bus, and
// on a PulseAudio daemon of its own with a null sink, on the real clock.
class MediaTabPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QtHelperLauncher::defaultFolder();
        // A helper that is not executable in the default folder makes the test report a skip
        // instead of a failure.
        if (!QFileInfo(QtHelperLauncher(folder).hostPath()).isExecutable()) {
            GTEST_SKIP() << "the helper is not built in " << folder.toStdString();
        }
        ASSERT_TRUE(pulse.ready());
        ASSERT_FALSE(bus.address().isEmpty());
        // The variable must be in place before the service starts, since the helper it launches
        // reads its bus from the inherited environment; being declared before player and service,
        // this member is destroyed after them.
        variable = std::make_unique<SessionBusVariable>(bus.address());
        player = std::make_unique<Peer>(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(ORLET_SOURCE_DIR "/tests/support/mpris_test_player.py"),
                        QStringLiteral("--name"), QStringLiteral("testplayer")},
            bus.environment());
        // Waits for the player's ready line, so the player is up on the bus before the service
        // starts looking for players.
        ASSERT_TRUE(player->waitForOut(R"({"ready":true})"));
        service = std::make_unique<NowPlayingService>(
            NowPlayingService::Environment{clock, std::make_unique<QtHelperLauncher>(folder),
                                           std::make_unique<test::FakeNativePlayers>(),
                                           std::make_unique<ThreadPoolTasks>(), nullptr, nullptr});
        service->attachLyrics(lyrics);
        // As the HUD keeps the audio state: read afresh on every change of the output.
        monitor.onChange = [this] { audio.refresh(); };
        monitor.start();
        model = std::make_unique<MediaViewModel>(MediaViewModel::Environment{
            *service, lyrics, audio, clock, [](const QString&) { return false; }});
        // Started last, once the lyrics, the volume monitor and the model are all attached.
        service->start();
    }
    void TearDown() override {
        // service is still null when SetUp skipped or an assertion returned early, so stop is
        // guarded.
        if (service) {
            service->stop();
        }
    }

    QQuickItem* load() {
        return harness.load(
            QStringLiteral("Orlet.Media"), QStringLiteral("MediaView"),
            {{QStringLiteral("media"), QVariant::fromValue(static_cast<QObject*>(model.get()))}},
            {532, 142});
    }
    // Settles the scene on each pass so bindings and layouts catch up with whatever the event loop
    // just delivered, until an item shows the text or processUntil gives up.
    bool shows(const QString& text) {
        return test::processUntil([&] {
            harness.settle();
            return harness.itemWithText(text) != nullptr;
        });
    }
    QString elapsed() const { return model->elapsedText(); }

    test::PulseServer pulse;
    test::PrivateBus bus;
    std::unique_ptr<SessionBusVariable> variable;
    std::unique_ptr<Peer> player;
    SystemClock clock;
    test::TemporaryDirectory directory;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string())};
    test::HeldLyricsFetcher fetcher;
    LyricsService lyrics{{clock, defaults, fetcher, {}}};
    PulseSystemVolume volume{clock, pulse.address()};
    AudioState audio{volume};
    VolumeMonitor monitor{volume, audio};
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<MediaViewModel> model;
    test::ViewHarness harness;
};

TEST_F(MediaTabPeerTest, ShowsThePlayersTrackAdvancesAndControlsIt) {
    // mpris:length is in microseconds, as MPRIS defines it: 215000000 is 215 s, so the track lasts
    // 3:35, and position 30000000 puts playback at 0:30.
    player->write(R"({"set":{"PlaybackStatus":"Playing","Metadata":{"xesam:title":"Song",)"
                  R"("xesam:artist":["Band"],"xesam:album":"Record","mpris:length":215000000}}})");
    player->write(R"({"position":30000000})");
    ASSERT_TRUE(load());
    ASSERT_TRUE(shows(QStringLiteral("Song")));
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("Band · Record")));

    // The scrubber's time moves on by itself while the music plays.
    const QString first = elapsed();
    // Polls on the real clock until the elapsed text changes, which takes at least one tick of the
    // model's once-a-second schedule.
    EXPECT_TRUE(test::processUntil([&] { return elapsed() != first; })) << first.toStdString();

    // The pause symbol shows because the player reports Playing; the click must reach the player
    // over the bus as a PlayPause call, which the player echoes on its output.
    harness.click(harness.symbol(QStringLiteral("pause.fill")));
    EXPECT_TRUE(player->waitForOut(R"({"call":"PlayPause"})")) << player->out().toStdString();

    // A drag seeks the player once, where it ends.
    QQuickItem* bar = harness.itemNamed(QStringLiteral("scrubberBar"));
    ASSERT_TRUE(bar);
    QQuickWindow* window = bar->window();
    const auto at = [bar](double share) {
        return bar->mapToScene({bar->width() * share, bar->height() / 2}).toPoint();
    };
    // The press at 20%, the move to 35% and the release at 50% give a drag that would produce
    // several calls if the tab seeked on every move.
    QTest::mousePress(window, Qt::LeftButton, {}, at(0.2));
    QTest::mouseMove(window, at(0.35));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(0.5));
    // Counting both Seek and SetPosition accepts whichever MPRIS method the helper uses to move
    // the position.
    const auto seeks = [this] {
        return player->out().count(R"({"call":"Seek")") +
               player->out().count(R"({"call":"SetPosition")");
    };
    EXPECT_TRUE(test::processUntil([&] { return seeks() > 0; })) << player->out().toStdString();
    // processUntil returns at the first seek, so an exact count of one then confirms that the
    // press and the move sent none.
    EXPECT_EQ(seeks(), 1) << player->out().toStdString();
}

TEST_F(MediaTabPeerTest, TheVolumeBarFollowsAndSetsTheDefaultSink) {
    // The sink orlet_test is set to 50% outside the tab before loading, so the model has to read
    // the level from the server; 0.5 is matched within 0.01.
    ASSERT_EQ(pulse.pactl({"set-sink-volume", "orlet_test", "50%"}).exitCode, 0);
    player->write(R"({"set":{"PlaybackStatus":"Playing","Metadata":{"xesam:title":"Song"}}})");
    ASSERT_TRUE(load());
    ASSERT_TRUE(shows(QStringLiteral("Song")));
    ASSERT_TRUE(test::processUntil([&] { return std::abs(model->volume() - 0.5) < 0.01; }))
        << model->volume();

    // A press at a quarter of the bar sets a quarter at once.
    QQuickItem* bar = harness.itemNamed(QStringLiteral("volumeBar"));
    ASSERT_TRUE(bar);
    QQuickWindow* window = bar->window();
    const QPoint quarter = bar->mapToScene({bar->width() * 0.25, bar->height() / 2}).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, quarter);
    QTest::mouseRelease(window, Qt::LeftButton, {}, quarter);
    // PulseAudio's normal volume is 65536, so a quarter is 16384; the tolerance of 700 is about 1%
    // and allows for rounding of the pointer position.
    EXPECT_TRUE(test::processUntil([&] { return std::abs(pulse.rawVolume() - 16384) < 700; }))
        << pulse.rawVolume();

    // Muted elsewhere: the bar empties and the speaker is crossed out.
    ASSERT_EQ(pulse.pactl({"set-sink-mute", "orlet_test", "1"}).exitCode, 0);
    EXPECT_TRUE(test::processUntil([&] { return model->volume() == 0; }));
    harness.settle();
    EXPECT_TRUE(harness.symbol(QStringLiteral("speaker.slash.fill")));
}

} // namespace
} // namespace orlet
