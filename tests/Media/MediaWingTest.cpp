/*
 * Tests the now-playing wing's views and model. The pure geometry and timing functions of
 * WaveformView and RoundedImage are called directly. The QML views are loaded through ViewHarness,
 * advanced in time and grabbed as images, so that pixel colours and column ink can be measured.
 * ArtworkViewTest registers an "artwork" image source whose lambda returns whatever the fixture's
 * artwork field holds when the request arrives, so a test sets that field before loading or
 * changing the URL. The model tests drive NowPlayingWingModel over a NowPlayingScene, whose
 * play(), nothing() and recorded fetcher calls supply the service and lyrics events.
 */
#include "Media/LyricsService.h"
#include "Media/views/NowPlayingWingModel.h"
#include "Media/views/RoundedImage.h"
#include "Media/views/WaveformView.h"
#include "NowPlayingScene.h"
#include "QtTestSupport.h"
#include "Style/views/ImageProvider.h"
#include "ViewHarness.h"

#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::ViewHarness;

// Waveform geometry and timing
// ------------------------------------------------------------------------------------------

TEST(WaveformTest, BarsSpreadFromEdgeToEdge) {
    // The expected centres follow 1.5 + i * (width - 3) / (count - 1), with 1.5 alone for one bar,
    // so bars are 3 wide and the last one touches the right edge. For example, 21 points give a
    // step of 18 / 3 = 6, and 6 points with three bars give a step of 1.5.
    const struct {
        const char* sentence;
        int count;
        qreal width;
        std::vector<qreal> centres;
    } cases[] = {
        {"four bars in 21 points leave gaps of 3", 4, 21, {1.5, 7.5, 13.5, 19.5}},
        {"four bars in the wing's 18 points leave gaps of 2", 4, 18, {1.5, 6.5, 11.5, 16.5}},
        {"one bar sits at the left edge", 1, 18, {1.5}},
        {"bars wider than the view overlap", 3, 6, {1.5, 3, 4.5}},
    };
    for (const auto& c : cases) {
        std::vector<qreal> centres;
        for (int i = 0; i < c.count; ++i) {
            centres.push_back(WaveformView::barCenter(i, c.count, c.width));
        }
        // The vectors are compared exactly, which works because every expected centre is a halves
        // value that is exact in binary floating point.
        EXPECT_EQ(centres, c.centres) << c.sentence;
    }
}

TEST(WaveformTest, EachBarRisesAndFallsAtItsOwnPaceAfterItsStart) {
    const struct {
        const char* sentence;
        int bar;
        double seconds;
        double scale;
    } cases[] = {
        {"the first bar starts at a quarter", 0, 0, 0.25},
        {"it is full after its 0.42 s", 0, 0.42, 1},
        {"half way up it is half way, easing in and out", 0, 0.21, 0.625},
        {"and back at a quarter after twice that", 0, 0.84, 0.25},
        {"the second bar waits 0.11 s", 1, 0.1, 0.25},
        {"then takes its 0.55 s", 1, 0.66, 1},
        {"the sixth bar takes the first one's pace after 0.55 s", 5, 0.97, 1},
        {"a bar goes on for ever", 2, 0.22 + 100 * 0.72 + 0.36, 1},
    };
    for (const auto& c : cases) {
        // A tolerance is used here because the easing is computed in floating point, unlike the
        // durations below, which are compared exactly.
        EXPECT_NEAR(WaveformView::barScale(c.bar, c.seconds), c.scale, 1e-9) << c.sentence;
    }
    const std::vector<double> durations{0.42, 0.55, 0.36, 0.48, 0.60, 0.42};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(WaveformView::barDuration(i), durations[std::size_t(i)]) << i;
    }
}

// Ink of one column of a grab, in pixels of full coverage.
double columnInk(const QImage& image, int x) {
    // Summing grey levels over 255 counts a fully lit pixel as 1, so a lit bar spanning the
    // 14-point view scores about 14.
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        ink += qGray(image.pixel(x, y)) / 255.0;
    }
    return ink;
}

// The view is loaded at 18 by 14, which is the 18-point case above, so the bar centres are known
// to be 1.5, 6.5, 11.5 and 16.5.
class WaveformViewTest : public ::testing::Test {
protected:
    QQuickItem* load(bool animating) {
        return harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("WaveformView"),
                            {{QStringLiteral("animating"), animating}}, {18, 14});
    }
    // The drawn height of every bar, from the middle column of each.
    std::vector<double> barHeights() {
        const QImage image = harness.grab();
        std::vector<double> heights;
        // int(centre) truncates to columns 1, 6, 11 and 16, each inside its 3-point bar.
        for (qreal centre : {1.5, 6.5, 11.5, 16.5}) {
            heights.push_back(columnInk(image, int(centre)));
        }
        return heights;
    }

    ViewHarness harness;
};

TEST_F(WaveformViewTest, StillBarsAreHeldAtAQuarter) {
    ASSERT_TRUE(load(false));
    harness.advance(500ms);
    for (double height : barHeights()) {
        // A quarter of 14 is 3.5; the 0.5 tolerance allows for antialiased bar ends.
        EXPECT_NEAR(height, 14 * 0.25, 0.5);
    }
    EXPECT_FALSE(harness.root()->property("running").toBool());
}

TEST_F(WaveformViewTest, AnimatingBarsMoveAndStopWhenHidden) {
    QQuickItem* view = load(true);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->property("running").toBool());
    // 420 ms is bar 0's rise time. Bar 1 started 0.11 s late and is 0.31 s into its 0.55 s rise,
    // so it must stand clearly above a quarter.
    harness.advance(420ms);
    const std::vector<double> heights = barHeights();
    EXPECT_NEAR(heights[0], 14, 0.5) << "the first bar is full after 0.42 s";
    EXPECT_GT(heights[1], 14 * 0.25 + 1);

    // running follows both visibility and animating: hiding stops the bars, and showing restarts
    // them while animating is still true.
    view->setVisible(false);
    EXPECT_FALSE(view->property("running").toBool());
    view->setVisible(true);
    EXPECT_TRUE(view->property("running").toBool());
    view->setProperty("animating", false);
    EXPECT_FALSE(view->property("running").toBool());
    // The grab follows immediately with no advance, so turning animating off must put the bars
    // back to a quarter at once.
    for (double height : barHeights()) {
        EXPECT_NEAR(height, 14 * 0.25, 0.5);
    }
}

// Artwork
// ------------------------------------------------------------------------------------------

TEST(RoundedImageTest, CropsToTheFramesAspectAroundTheCentre) {
    // The crop is the largest rectangle of the frame's aspect, centred in the source. 160x90 into
    // a square gives 90x90 at x = (160 - 90) / 2 = 35. 90x160 into 2:1 gives 90x45 at y = (160 -
    // 45) / 2 = 57.5. An empty source gives an empty rectangle.
    EXPECT_EQ(RoundedImage::cropFor({100, 100}, {22, 22}), QRectF(0, 0, 100, 100));
    EXPECT_EQ(RoundedImage::cropFor({160, 90}, {22, 22}), QRectF(35, 0, 90, 90));
    EXPECT_EQ(RoundedImage::cropFor({90, 160}, {44, 22}), QRectF(0, 57.5, 90, 45));
    EXPECT_EQ(RoundedImage::cropFor({0, 0}, {22, 22}), QRectF());
}

class ArtworkViewTest : public ::testing::Test {
protected:
    // The lambda reads artwork through this on each request. artwork is declared before harness,
    // so the harness and its engine are destroyed first and the lambda never outlives the field.
    ArtworkViewTest() {
        static_cast<ViewEngine&>(harness.engine())
            .images()
            .addSource(QStringLiteral("artwork"),
                       [this](const QString&, const QSize&) { return artwork; });
    }
    // A size of 44 inside a 56 by 56 view leaves room for the badge that sticks out past the
    // square's corner.
    QQuickItem* load(const QString& artworkUrl, const QString& appIcon = {}) {
        return harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("ArtworkView"),
                            {{QStringLiteral("artwork"), QUrl(artworkUrl)},
                             {QStringLiteral("appIcon"), QUrl(appIcon)},
                             {QStringLiteral("size"), 44}},
                            {56, 56});
    }

    QImage artwork;
    ViewHarness harness;
};

TEST_F(ArtworkViewTest, WithoutArtworkShowsTheNoteOnAFaintTile) {
    ASSERT_TRUE(load({}));
    EXPECT_TRUE(harness.symbol(QStringLiteral("music.note")));
    const QImage image = harness.grab();
    EXPECT_NEAR(qGray(image.pixel(6, 22)), 0.08 * 255, 3) << "white at 0.08 on black";
}

TEST_F(ArtworkViewTest, ArtworkFillsARoundedSquare) {
    artwork = QImage(64, 64, QImage::Format_RGB32);
    artwork.fill(Qt::red);
    ASSERT_TRUE(load(QStringLiteral("image://orlet/artwork/1")));
    EXPECT_FALSE(harness.symbol(QStringLiteral("music.note")));
    const QImage image = harness.grab();
    // The centre shows the cover, the top-left pixel falls outside the rounded corner, and the
    // middle of the top edge is still inside the shape.
    EXPECT_EQ(image.pixelColor(22, 22), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the corner is cut";
    EXPECT_EQ(image.pixelColor(22, 0), QColor(Qt::red)) << "the edge is not";

    // A source that gives nothing falls back to the placeholder.
    artwork = QImage();
    // The new address makes the engine ask the source again. The source now returns a null image,
    // and settle lets that load finish before the note is checked.
    harness.root()->setProperty("artwork", QUrl(QStringLiteral("image://orlet/artwork/2")));
    harness.settle();
    EXPECT_TRUE(harness.symbol(QStringLiteral("music.note")));
}

TEST_F(ArtworkViewTest, CoversOfEveryPixelFormatKeepTheirColour) {
    // Covers are far larger than the wing's square: scaled down to less than half.
    const QColor cover(224, 64, 40);
    // Colour table entry 0 is the cover colour, and fill(0) sets every pixel to that index.
    const auto palette = [&](QImage::Format format) {
        QImage image(160, 160, format);
        image.setColorTable({cover.rgb(), qRgb(0, 0, 0)});
        image.fill(0);
        return image;
    };
    const auto converted = [&](QImage::Format format) {
        QImage image(160, 160, QImage::Format_RGB32);
        image.fill(cover);
        return image.convertToFormat(format);
    };
    const struct {
        const char* name;
        QImage artwork;
    } cases[] = {
        {"one-bit palette, as a single-colour PNG decodes", palette(QImage::Format_Mono)},
        {"one-bit palette, least significant bit first", palette(QImage::Format_MonoLSB)},
        {"eight-bit palette", palette(QImage::Format_Indexed8)},
        {"16-bit colour", converted(QImage::Format_RGB16)},
        {"24-bit colour", converted(QImage::Format_RGB888)},
        {"with alpha", converted(QImage::Format_ARGB32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 16-bit colour widens 224 to 231.
        const QColor expected = c.artwork.pixelColor(5, 5);
        ASSERT_NEAR(expected.red(), cover.red(), 8);
        artwork = c.artwork;
        ASSERT_TRUE(load(QStringLiteral("image://orlet/artwork/1")));
        const QImage image = harness.grab();
        // All three points lie inside the 44-point square and away from its rounded corners.
        for (const QPoint at : {QPoint(22, 22), QPoint(8, 30), QPoint(36, 12)}) {
            EXPECT_EQ(image.pixelColor(at), expected) << at.x() << "," << at.y();
        }
    }
}

TEST_F(ArtworkViewTest, TheAppIconSitsOnTheBottomTrailingCornerMovedOut) {
    ASSERT_TRUE(load({}, QStringLiteral("qrc:/nothing.png")));
    QQuickItem* badge = nullptr;
    // The last QQuickImage child found is taken as the badge.
    for (QQuickItem* child : harness.root()->childItems()) {
        if (child->inherits("QQuickImage")) {
            badge = child;
        }
    }
    ASSERT_TRUE(badge);
    // The badge is shown even though the qrc file does not exist, so its visibility follows a
    // non-empty appIcon URL rather than a successful load.
    EXPECT_TRUE(badge->isVisible());
    // The side is 44 * 0.26 = 11.44, so the badge's origin is at 44 - 11.44 + 5 = 37.56 and it
    // reaches 5 points past the square's bottom-right corner.
    const qreal side = 44 * 0.26;
    EXPECT_EQ(harness.rectOf(badge), QRectF(44 - side + 5, 44 - side + 5, side, side));

    harness.root()->setProperty("appIcon", QUrl());
    EXPECT_FALSE(badge->isVisible());
}

// The lyric line
// ------------------------------------------------------------------------------------------

class LyricLineViewTest : public ::testing::Test {
protected:
    QQuickItem* load(const QString& stateText, const QString& line, int index) {
        return harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("LyricLineView"),
                            {{QStringLiteral("stateText"), stateText},
                             {QStringLiteral("line"), line},
                             {QStringLiteral("lineIndex"), index}},
                            {300, 20});
    }
    // Sets the line as the model does: index and text in one go.
    void setLine(const QString& line, int index) {
        harness.root()->setProperty("lineIndex", index);
        harness.root()->setProperty("line", line);
        // settle lets the view react to both property changes before the test reads it.
        harness.settle();
    }
    std::vector<QQuickItem*> shownLines(const QString& text) {
        std::vector<QQuickItem*> shown = harness.itemsWithText(text);
        // Items below 0.01 opacity count as gone, because a line that has faded out may still
        // exist with its text.
        std::erase_if(shown, [](QQuickItem* item) { return item->opacity() < 0.01; });
        return shown;
    }

    ViewHarness harness;
};

TEST_F(LyricLineViewTest, AStateTextShowsFaintInsteadOfTheLine) {
    ASSERT_TRUE(load(QStringLiteral("Finding lyrics…"), {}, -1));
    QQuickItem* text = harness.itemWithText(QStringLiteral("Finding lyrics…"));
    ASSERT_TRUE(text);
    EXPECT_NEAR(text->property("color").value<QColor>().alphaF(), 0.4, 1e-6);
    EXPECT_EQ(harness.visibleTexts(), QStringList{QStringLiteral("Finding lyrics…")});
}

TEST_F(LyricLineViewTest, ANewLineRisesInWhileTheOldOneLeaves) {
    ASSERT_TRUE(load({}, QStringLiteral("first"), 0));
    EXPECT_EQ(shownLines(QStringLiteral("first")).size(), 1u);

    setLine(QStringLiteral("second"), 1);
    // 32 ms is early in the transition, so the leaving line and the arriving line are both still
    // visible.
    harness.advance(32ms);
    ASSERT_EQ(shownLines(QStringLiteral("first")).size(), 1u) << "still leaving";
    ASSERT_EQ(shownLines(QStringLiteral("second")).size(), 1u);
    EXPECT_LT(shownLines(QStringLiteral("first"))[0]->y(), 0) << "rising out";
    EXPECT_GT(shownLines(QStringLiteral("second"))[0]->y(), 0) << "rising in";

    harness.advance(1000ms);
    EXPECT_TRUE(shownLines(QStringLiteral("first")).empty());
    EXPECT_EQ(shownLines(QStringLiteral("second"))[0]->y(), 0);
}

// The view reacts to the change of lineIndex, so repeating the same text still animates, and two
// "la" items are visible at once.
TEST_F(LyricLineViewTest, TheSameTextOnTheNextLineStillMoves) {
    ASSERT_TRUE(load({}, QStringLiteral("la"), 3));
    setLine(QStringLiteral("la"), 4);
    harness.advance(32ms);
    EXPECT_EQ(shownLines(QStringLiteral("la")).size(), 2u);
}

// The wing model on the services
// ------------------------------------------------------------------------------------------

TEST(NowPlayingWingModelTest, LyricStatesSayWhyThereIsNoLine) {
    using Kind = LyricsService::StateKind;
    // Off and Synced give an empty text. The other states each give the sentence the view shows in
    // place of a line.
    const std::pair<Kind, const char*> cases[] = {
        {Kind::Off, ""},
        {Kind::Synced, ""},
        {Kind::Loading, "Finding lyrics…"},
        {Kind::NotFound, "No lyrics for this song"},
        {Kind::Unsynced, "No synced lyrics for this song"},
        {Kind::Failed, "Couldn't load lyrics"},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(NowPlayingWingModel::lyricStateText(kind), QString::fromUtf8(text));
    }
}

// The two services on fakes, and the model made from them.
class NowPlayingWingModelServiceTest : public ::testing::Test {
protected:
    // One line of the helper: a track, playing or not, with a picture or none.
    void play(const std::string& title, bool playing, std::optional<QColor> artwork = {}) {
        // Every track is five seconds in and has no duration. The artwork is set only when a
        // colour is given.
        test::NowPlayingScene::Track track{.title = title,
                                           .artist = "",
                                           .album = "",
                                           .duration = std::nullopt,
                                           .elapsed = 5,
                                           .playing = playing};
        if (artwork) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(*artwork);
            track.artwork = image;
        }
        scene.play(track);
    }

    test::NowPlayingScene scene;
    // model is declared after scene, so it is built over the scene's service and lyrics after they
    // exist.
    NowPlayingWingModel model{*scene.service, scene.lyrics};
};

TEST_F(NowPlayingWingModelServiceTest, FollowsTheArtworkItsTintAndPlayback) {
    EXPECT_FALSE(model.hasInfo());
    EXPECT_TRUE(model.artwork().isEmpty());
    EXPECT_EQ(model.tint(), QColor(Qt::white));

    // Solid red artwork gives a tint of hue 0 at full saturation and value.
    play("One", true, QColor(Qt::red));
    EXPECT_TRUE(model.hasInfo());
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(model.artwork(), QUrl(QStringLiteral("image://orlet/artwork/1")));
    EXPECT_EQ(model.tint(), QColor::fromHsvF(0, 1, 1));

    // A new picture gets a new address, so no view shows the old one from its cache.
    play("Two", true, QColor(Qt::blue));
    EXPECT_EQ(model.artwork(), QUrl(QStringLiteral("image://orlet/artwork/2")));

    // The same track paused keeps its info; only isPlaying changes.
    play("Two", false, QColor(Qt::blue));
    EXPECT_TRUE(model.hasInfo());
    EXPECT_FALSE(model.isPlaying());

    // A track without a picture clears the artwork URL and puts the tint back to white.
    play("Three", true);
    EXPECT_TRUE(model.artwork().isEmpty());
    EXPECT_EQ(model.tint(), QColor(Qt::white));
}

TEST_F(NowPlayingWingModelServiceTest, TheLyricLineShowsWhileSyncedLyricsPlay) {
    // Lyrics are enabled before the track starts, so starting it makes exactly one recorded fetch,
    // which the test answers later by hand.
    scene.lyrics.setEnabled(true);
    play("One", true);
    EXPECT_EQ(model.lyricStateText(), "Finding lyrics…");
    EXPECT_FALSE(model.showsLyricLine());
    ASSERT_EQ(scene.fetcher.calls.size(), 1u);

    // The track is 5 seconds in, which lies between the lines at 0 and 60, so the current line is
    // "first" at index 0.
    scene.fetcher.calls[0](LyricsState::synced({{0, "first"}, {60, "second"}}));
    EXPECT_TRUE(model.showsLyricLine());
    EXPECT_EQ(model.lyricStateText(), "");
    EXPECT_EQ(model.lyricLine(), "first");
    EXPECT_EQ(model.lyricIndex(), 0);

    play("One", false);
    EXPECT_FALSE(model.showsLyricLine()) << "paused";
    play("One", true);
    EXPECT_TRUE(model.showsLyricLine());
    // nothing() leaves no track, which hides the line even though synced lyrics had been loaded.
    scene.nothing();
    EXPECT_FALSE(model.showsLyricLine()) << "nothing plays";
}

} // namespace
} // namespace orlet
