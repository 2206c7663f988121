/*
 * Tests the media tab at three levels. The first covers the pure formatting rules of the scrubber
 * and the view model. The second drives the view model over MediaTabScene's services on a manual
 * clock. The third loads the QML MediaView in ViewHarness and drives it with pointer input and
 * accessibility actions. Commands reach the played helper as text lines read back through
 * scene.written(), so a test notes the length before acting and compares only what was written
 * after it. The clock moves only when a test advances it, which lets the schedule tests count
 * redraws to the millisecond.
 */
#include "Media/views/MediaViewModel.h"
#include "Media/views/Scrubber.h"
#include "MediaTabScene.h"
#include "ViewHarness.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::MediaTabScene;
using test::ViewHarness;

// Pure rules
// ------------------------------------------------------------------------------------------

TEST(ScrubberTest, TimesAreWholeSecondsWithHoursFromTheFirstHour) {
    // Times are cut down to whole seconds rather than rounded, so 59.9 shows 0:59 and 3599.99
    // shows 59:59; hours appear from 3600 on, with minutes then padded to two digits, as 1:00:00
    // and 10:01:01 show; negative and NaN inputs both show 0:00.
    const std::pair<double, const char*> cases[] = {
        {59.9, "0:59"},     {61, "1:01"},
        {3600, "1:00:00"},  {0, "0:00"},
        {3599.99, "59:59"}, {36061, "10:01:01"},
        {-3, "0:00"},       {std::numeric_limits<double>::quiet_NaN(), "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Scrubber::time(seconds), QString::fromUtf8(text)) << seconds;
    }
}

TEST(ScrubberTest, TheTimeLeftAndTheBarFollowTheDuration) {
    // 61 of 183 leaves 122 s, shown as -2:02, with a third filled; duration 0 is a live stream,
    // with --:-- and no fill; a position past the end clamps to -0:00 and a full bar; 3610 − 10 =
    // 3600 leaves exactly an hour, so the time left switches to the hour form.
    const struct {
        const char* sentence;
        double position;
        double duration;
        const char* remaining;
        double fraction;
    } cases[] = {
        {"a third in", 61, 183, "-2:02", 1.0 / 3},
        {"a live stream has no time left and no fill", 30, 0, "--:--", 0},
        {"past the end is the end", 200, 183, "-0:00", 1},
        {"an hour long", 10, 3610, "-1:00:00", 10.0 / 3610},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scrubber::remaining(c.position, c.duration), QString::fromUtf8(c.remaining))
            << c.sentence;
        EXPECT_DOUBLE_EQ(Scrubber::fraction(c.position, c.duration), c.fraction) << c.sentence;
    }
}

TEST(MediaViewModelTest, TheSpeakerShowsTheLevelInWaves) {
    // Muting wins at any level, and level 0 shows the crossed speaker even unmuted; the cases pin
    // each wave boundary from both sides: 0.33 is one wave, 0.34 through 0.66 two, and 0.67 three.
    const struct {
        double volume;
        bool muted;
        const char* symbol;
    } cases[] = {
        {0.8, true, "speaker.slash.fill"},    {0, false, "speaker.slash.fill"},
        {0.33, false, "speaker.wave.1.fill"}, {0.34, false, "speaker.wave.2.fill"},
        {0.66, false, "speaker.wave.2.fill"}, {0.67, false, "speaker.wave.3.fill"},
        {1, false, "speaker.wave.3.fill"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaViewModel::volumeSymbol(c.volume, c.muted), QString::fromUtf8(c.symbol))
            << c.volume << (c.muted ? " muted" : "");
    }
}

TEST(MediaViewModelTest, TheSubtitleJoinsWhatExists) {
    using Part = std::optional<std::string>;
    // An empty artist counts as missing, so no separator is left dangling; in these cases the dot
    // appears only when both parts have text.
    const struct {
        Part artist;
        Part album;
        const char* text;
    } cases[] = {
        {"Kavinsky", "OutRun", "Kavinsky · OutRun"},
        {"Kavinsky", std::nullopt, "Kavinsky"},
        {std::nullopt, "OutRun", "OutRun"},
        {"", "OutRun", "OutRun"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaViewModel::subtitle(c.artist, c.album), QString::fromUtf8(c.text));
    }
}

// The model on the services
// ------------------------------------------------------------------------------------------

TEST(MediaViewModelServiceTest, ThePlaceholderSaysWhyNothingPlays) {
    // The default scene has the helper bundled, so with no track the detail invites the user to
    // play something; a scene built with bundled false shows the service's notBundledText instead.
    MediaTabScene running;
    EXPECT_FALSE(running.model->hasInfo());
    EXPECT_EQ(running.model->placeholderDetail(),
              QStringLiteral("Play something in a music player or a browser"));

    MediaTabScene missing(false);
    EXPECT_EQ(missing.model->placeholderDetail(),
              QString::fromUtf8(NowPlayingService::notBundledText));
}

TEST(MediaViewModelServiceTest, TheTrackShowsItsTextsArtworkAndApplication) {
    MediaTabScene scene;
    // appsWithIcons feeds the scene's icon lookup, so only spotify gets an app icon URL.
    scene.appsWithIcons = {QStringLiteral("spotify")};
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Fields not named in play() take the scene's values, which is where the title Nightcall and
    // the subtitle come from.
    scene.play({.artwork = red, .bundleID = "spotify"});
    const MediaViewModel& model = *scene.model;
    EXPECT_TRUE(model.hasInfo());
    EXPECT_EQ(model.title(), QStringLiteral("Nightcall"));
    EXPECT_EQ(model.subtitle(), QStringLiteral("Kavinsky · OutRun"));
    EXPECT_EQ(model.artwork(), QUrl(QStringLiteral("image://orlet/artwork/1")));
    EXPECT_EQ(model.appIcon(), QUrl(QStringLiteral("image://orlet/app/spotify")));
    // A solid red artwork gives a tint of hue 0 at full saturation and value, that is, pure red.
    EXPECT_EQ(model.tint(), QColor::fromHsvF(0, 1, 1));
    EXPECT_EQ(model.playPauseSymbol(), QStringLiteral("pause.fill"));

    // An application without an icon gets no badge, a track without artwork the plain tile.
    scene.play({.title = "Other", .playing = false, .bundleID = "mpv"});
    // Without artwork the tint falls back to white, and since the track is not playing the button
    // offers play.fill.
    EXPECT_TRUE(model.appIcon().isEmpty());
    EXPECT_TRUE(model.artwork().isEmpty());
    EXPECT_EQ(model.tint(), QColor(Qt::white));
    EXPECT_EQ(model.playPauseSymbol(), QStringLiteral("play.fill"));
}

// The scrubber, on its schedule.
class ScrubberScheduleTest : public ::testing::Test {
protected:
    // appeared() runs before every test so the scrubber's schedule may start; redraws is declared
    // after model, so the spy attaches to an object that already exists.
    ScrubberScheduleTest() { scene.model->appeared(); }

    MediaTabScene scene;
    MediaViewModel& model = *scene.model;
    QSignalSpy redraws{&model, &MediaViewModel::scrubberChanged};
};

TEST_F(ScrubberScheduleTest, RedrawsOnceASecondOnlyWhilePlayingAndWatched) {
    // Mid-second: the beat counts from the track's start, not from the wall clock's seconds.
    scene.clock.advance(300ms);
    // The scene's track lasts 258 s here: 258 − 59 = 199 s shows as -3:19, and 70 of 258 gives the
    // fraction checked further down.
    scene.play({.elapsed = 59});
    EXPECT_EQ(model.elapsedText(), QStringLiteral("0:59"));
    EXPECT_EQ(model.remainingText(), QStringLiteral("-3:19"));
    redraws.clear();

    // 999 ms after play() nothing has fired; the next millisecond turns 59 into 60 s, shown as
    // 1:00, and ten more seconds give ten more redraws, eleven in all, and 1:10.
    scene.clock.advance(999ms);
    EXPECT_EQ(redraws.count(), 0) << "not before the second is full";
    EXPECT_EQ(model.elapsedText(), QStringLiteral("0:59"));
    scene.clock.advance(1ms);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(model.elapsedText(), QStringLiteral("1:00"));
    scene.clock.advance(10s);
    EXPECT_EQ(redraws.count(), 11);
    EXPECT_EQ(model.elapsedText(), QStringLiteral("1:10"));
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 70.0 / 258);

    // Paused: nothing wakes up, and the position stands.
    scene.service->send(MediaCommand::pause);
    redraws.clear();
    EXPECT_FALSE(model.schedule().isRunning());
    scene.clock.advance(10s);
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_EQ(model.elapsedText(), QStringLiteral("1:10"));

    // Playing but off screen: nothing either, until the tab shows again, which is brought up
    // to date at once.
    scene.service->send(MediaCommand::play);
    model.disappeared();
    EXPECT_FALSE(model.schedule().isRunning());
    scene.clock.advance(5s);
    redraws.clear();
    scene.clock.advance(5s);
    EXPECT_EQ(redraws.count(), 0);
    model.appeared();
    EXPECT_TRUE(model.schedule().isRunning());
    EXPECT_EQ(model.elapsedText(), QStringLiteral("1:20"));
}

TEST_F(ScrubberScheduleTest, ADragMovesTheBarAndSeeksOnceWhereItEnds) {
    // With a 200 s track, the fraction 0.5 is 100 s, shown as 1:40 under the pointer, while the
    // time left still comes from the real 10 s position: 190 s, or -3:10.
    scene.play({.duration = 200, .elapsed = 10});
    const std::size_t before = scene.written().size();

    model.dragScrubber(0.5);
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 0.5);
    EXPECT_EQ(model.elapsedText(), QStringLiteral("1:40")) << "the time under the pointer";
    EXPECT_EQ(model.remainingText(), QStringLiteral("-3:10")) << "the time left stays put";
    // Fractions beyond 1 clamp to the end of the bar, and three seconds of the schedule do not
    // move a bar that is still held.
    model.dragScrubber(1.7);
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 1) << "beyond the bar is its end";
    scene.clock.advance(3s);
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 1) << "the beat does not move a held bar";
    EXPECT_EQ(scene.written().size(), before) << "no seek while dragging";

    // The release sends exactly one seek, 0.25 × 200 = 50 s, written with one decimal; a release
    // at -2 clamps to the start and seeks to 0.0.
    model.endScrubberDrag(0.25);
    EXPECT_EQ(scene.written().substr(before), "seek 50.0\n");
    EXPECT_EQ(model.elapsedText(), QStringLiteral("0:50"));
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 0.25);
    model.endScrubberDrag(-2);
    EXPECT_EQ(scene.written().substr(before), "seek 50.0\nseek 0.0\n");
}

TEST_F(ScrubberScheduleTest, ALiveStreamCannotBeDragged) {
    // Without a duration the stream is not seekable: a drag leaves the fraction at 0 and the
    // elapsed text at the real 30 s, and a release writes nothing to the helper.
    scene.play({.duration = std::nullopt, .elapsed = 30});
    const std::size_t before = scene.written().size();
    EXPECT_FALSE(model.isSeekable());
    EXPECT_EQ(model.remainingText(), QStringLiteral("--:--"));
    model.dragScrubber(0.5);
    EXPECT_DOUBLE_EQ(model.scrubberFraction(), 0);
    EXPECT_EQ(model.elapsedText(), QStringLiteral("0:30"));
    model.endScrubberDrag(0.5);
    EXPECT_EQ(scene.written().size(), before);
}

TEST(MediaViewModelServiceTest, ControlsAndLyricsButtonDriveTheServices) {
    MediaTabScene scene;
    scene.play({});
    const std::size_t before = scene.written().size();
    // Each control writes one line to the helper, in the order the controls were used.
    scene.model->previous();
    scene.model->togglePlayPause();
    scene.model->next();
    EXPECT_EQ(scene.written().substr(before), "previous\ntoggle\nnext\n");

    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Red artwork gives the model a tint to compare the lyrics colour against; while lyrics are
    // off the button is white at 55% opacity.
    scene.play({.artwork = red});
    MediaViewModel& model = *scene.model;
    EXPECT_EQ(model.lyricsSymbol(), QStringLiteral("quote.bubble"));
    EXPECT_EQ(model.lyricsColor(), QColor::fromRgbF(1, 1, 1, 0.55f));
    // Turning lyrics on enables the lyrics service and fills the symbol, and the state reads
    // Finding lyrics… while no result has arrived.
    model.toggleLyrics();
    EXPECT_TRUE(scene.lyrics.isEnabled());
    EXPECT_EQ(model.lyricsSymbol(), QStringLiteral("quote.bubble.fill"));
    EXPECT_EQ(model.lyricsColor(), model.tint()) << "on, it takes the artwork's tint";
    EXPECT_EQ(model.lyricStateText(), QStringLiteral("Finding lyrics…"));
    model.toggleLyrics();
    EXPECT_FALSE(scene.lyrics.isEnabled());
}

TEST(MediaViewModelServiceTest, TheVolumeFollowsTheOutputAndSetsIt) {
    MediaTabScene scene;
    MediaViewModel& model = *scene.model;
    // external(0.8, true) stands for another program setting 80% and muting; the model reads it
    // when appeared() is called.
    scene.volume.external(0.8, true);
    model.appeared();
    EXPECT_TRUE(model.hasVolume());
    EXPECT_EQ(model.volume(), 0) << "muted shows an empty bar";
    EXPECT_EQ(model.volumeSymbol(), QStringLiteral("speaker.slash.fill"));

    // Writes clamp to the range 0 to 1, so 1.4 is written as 1.0, and setting any level unmutes
    // the output.
    model.setVolume(0.3);
    model.setVolume(1.4);
    EXPECT_EQ(scene.volume.writes, (std::vector<double>{0.3, 1.0}));
    EXPECT_FALSE(scene.volume.muted) << "setting a level unmutes";
    EXPECT_EQ(model.volume(), 1);
    EXPECT_EQ(model.volumeSymbol(), QStringLiteral("speaker.wave.3.fill"));

    // Another program changed it while the tab was closed: read afresh on appearing.
    scene.volume.volume = 0.5;
    model.appeared();
    EXPECT_EQ(model.volume(), 0.5);

    scene.volume.volume.reset();
    model.appeared();
    EXPECT_FALSE(model.hasVolume());
}

// The tab on screen
// ------------------------------------------------------------------------------------------

class MediaViewTest : public ::testing::Test {
protected:
    QQuickItem* load() {
        return harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("MediaView"),
                            {{QStringLiteral("media"),
                              QVariant::fromValue(static_cast<QObject*>(scene.model.get()))}},
                            {532, 142});
    }
    // A press, moves and a release on the item, from `from` to `to` of its width.
    void drag(const QQuickItem* item, double from, double to) {
        QQuickWindow* window = item->window();
        const auto at = [item](double share) {
            return item->mapToScene({item->width() * share, item->height() / 2}).toPoint();
        };
        QTest::mousePress(window, Qt::LeftButton, {}, at(from));
        // Four moves split the path evenly, for example from 0.1 to 0.5 through 0.2, 0.3, 0.4 and
        // 0.5, so the handlers see positions in between before the release.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(window, at(from + (to - from) * step / 4));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(to));
        // Settles afterwards so bindings reflect the release before the caller checks anything.
        harness.settle();
    }

    MediaTabScene scene;
    ViewHarness harness;
};

TEST_F(MediaViewTest, NothingPlayingShowsThePlaceholder) {
    ASSERT_TRUE(load());
    const QStringList texts = harness.visibleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nothing playing")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Play something in a music player or a browser")));
    EXPECT_TRUE(harness.symbol(QStringLiteral("music.note")));
    EXPECT_FALSE(harness.symbol(QStringLiteral("play.fill")));
}

TEST_F(MediaViewTest, PlayingShowsTheTrackAndItsElapsedTimeAdvances) {
    scene.play({});
    ASSERT_TRUE(load());
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("Nightcall")));
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("Kavinsky · OutRun")));
    // 1:01 and -3:17 come from the scene's default track, 61 s into 258 s, since play({}) names no
    // field.
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("1:01")));
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("-3:17")));
    EXPECT_TRUE(harness.symbol(QStringLiteral("pause.fill")));
    // Each item that itemsOutside reports, meaning outside the view's 532×142 bounds, fails the
    // test with its class, name, position and size.
    for (QQuickItem* item : harness.itemsOutside()) {
        ADD_FAILURE() << item->metaObject()->className() << " " << item->objectName().toStdString()
                      << " at " << harness.rectOf(item).x() << "," << harness.rectOf(item).y()
                      << " " << item->width() << "x" << item->height();
    }

    scene.clock.advance(2s);
    harness.settle();
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("1:03")));

    // Hidden, the tab lets the beat rest.
    harness.root()->setVisible(false);
    EXPECT_FALSE(scene.model->schedule().isRunning());
    harness.root()->setVisible(true);
    EXPECT_TRUE(scene.model->schedule().isRunning());
}

TEST_F(MediaViewTest, DraggingTheScrubberSeeksOnceAtTheEnd) {
    scene.play({.duration = 200, .elapsed = 10});
    ASSERT_TRUE(load());
    QQuickItem* bar = harness.itemNamed(QStringLiteral("scrubberBar"));
    ASSERT_TRUE(bar);
    const std::size_t before = scene.written().size();
    // Pressing at 0.1 and releasing at 0.5 of a 200 s track yields one seek to 100 s, despite the
    // moves in between.
    drag(bar, 0.1, 0.5);
    EXPECT_EQ(scene.written().substr(before), "seek 100.0\n");

    // A live stream's bar ignores the pointer.
    scene.play({.duration = std::nullopt, .elapsed = 10});
    const std::size_t live = scene.written().size();
    drag(bar, 0.1, 0.5);
    EXPECT_EQ(scene.written().size(), live);
}

TEST_F(MediaViewTest, ButtonsSendTheirCommandsAndTheVolumeBarSetsTheOutput) {
    scene.play({});
    ASSERT_TRUE(load());
    const std::size_t before = scene.written().size();
    // pause.fill is among the symbols because the default track plays; each click goes to a symbol
    // item and must reach the control around it.
    for (const char* symbol : {"backward.fill", "pause.fill", "forward.fill"}) {
        QQuickItem* icon = harness.symbol(QString::fromUtf8(symbol));
        ASSERT_TRUE(icon) << symbol;
        harness.click(icon);
    }
    EXPECT_EQ(scene.written().substr(before), "previous\ntoggle\nnext\n");

    // The lyric line opens on its spring under the track's texts, and closes again.
    QQuickItem* line = harness.itemNamed(QStringLiteral("lyricLine"));
    ASSERT_TRUE(line);
    EXPECT_FALSE(test::isShown(line));
    harness.click(harness.symbol(QStringLiteral("quote.bubble")));
    EXPECT_TRUE(scene.lyrics.isEnabled());
    EXPECT_TRUE(harness.symbol(QStringLiteral("quote.bubble.fill")));
    // At 48 ms the opening animation is under way, so the line sits between 0 and its full 20 px
    // height, which it reaches within a second.
    harness.advance(48ms);
    EXPECT_GT(line->height(), 0);
    EXPECT_LT(line->height(), 20);
    harness.advance(1000ms);
    EXPECT_EQ(line->height(), 20);
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("Finding lyrics…")));
    harness.click(harness.symbol(QStringLiteral("quote.bubble.fill")));
    harness.advance(1000ms);
    EXPECT_FALSE(test::isShown(line));

    QQuickItem* volume = harness.itemNamed(QStringLiteral("volumeBar"));
    ASSERT_TRUE(volume);
    // Dragging from half to a quarter: the first write comes from the press, before any move, and
    // the last from the release; 0.02 allows for pixel rounding across the bar's width.
    drag(volume, 0.5, 0.25);
    ASSERT_FALSE(scene.volume.writes.empty());
    EXPECT_NEAR(scene.volume.writes.front(), 0.5, 0.02) << "the press sets it at once";
    EXPECT_NEAR(scene.volume.writes.back(), 0.25, 0.02);

    // Resetting the fake's volume and refreshing the audio state stands for the output going away.
    scene.volume.volume.reset();
    scene.audio.refresh();
    harness.settle();
    EXPECT_FALSE(test::isShown(volume)) << "no output, no control";
}

// Every item of the view that accessibility names, by name, with its role.
std::map<QString, QAccessible::Role> accessibleControls(QQuickItem* root) {
    std::map<QString, QAccessible::Role> controls;
    std::vector<QQuickItem*> items{root};
    // Walks depth first with an explicit stack; a hidden item is skipped together with all its
    // children, and a later item with the same name overwrites an earlier one in the map.
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (!test::isShown(item)) {
            continue;
        }
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item)) {
            if (const QString name = accessible->text(QAccessible::Name); !name.isEmpty()) {
                controls[name] = accessible->role();
            }
        }
        for (QQuickItem* child : item->childItems()) {
            items.push_back(child);
        }
    }
    return controls;
}

TEST_F(MediaViewTest, EveryControlIsNamedForScreenReaders) {
    scene.play({});
    ASSERT_TRUE(load());
    using Role = QAccessible::Role;
    const std::map<QString, Role> controls = accessibleControls(harness.root());
    // The lyrics button is a checkbox because it toggles, and both bars are sliders; each name is
    // looked up exactly, so a missing or renamed control fails the assert.
    const std::pair<const char*, Role> expected[] = {
        {"Previous", Role::Button},
        {"Pause", Role::Button},
        {"Next", Role::Button},
        {"Show lyrics", Role::CheckBox},
        {"Playback position", Role::Slider},
        {"Volume", Role::Slider},
    };
    for (const auto& [name, role] : expected) {
        const auto found = controls.find(QString::fromUtf8(name));
        ASSERT_NE(found, controls.end()) << name;
        EXPECT_EQ(found->second, role) << name;
    }

    // Pressed through accessibility, a control does what a click does.
    QQuickItem* next = harness.symbol(QStringLiteral("forward.fill"))->parentItem();
    const std::size_t before = scene.written().size();
    QAccessible::queryAccessibleInterface(next)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(scene.written().substr(before), "next\n");
}

} // namespace
} // namespace orlet
