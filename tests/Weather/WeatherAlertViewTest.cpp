/*
 * Tests the weather alert visuals at three levels. WeatherAlertStyle gives each kind its colours,
 * also through QML-facing accessors, with a warned fallback for a number naming no kind.
 * WeatherAlertCanvas is a set of pure functions of index and time: hash, hailstone, bolt, flash
 * opacity and symbol pose. The QML scene and card are rendered through ViewHarness, whose clock
 * the test advances. Because the canvas takes time as an argument, scenes of one kind and size
 * shown at the same time draw identical pictures.
 */
#include "QtTestSupport.h"
#include "ViewHarness.h"
#include "Weather/views/WeatherAlertCanvas.h"
#include "Weather/views/WeatherAlertScene.h"
#include "Weather/views/WeatherAlertStyle.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Kind = WeatherAlert::Kind;
using QmlKind = QmlWeatherAlert::Kind;

// Builds colours from floats so each row can be read as the style's own float components.
QColor rgb(float red, float green, float blue) {
    return QColor::fromRgbF(red, green, blue);
}

TEST(WeatherAlertStyle, EachKindHasItsAccentAndGradient) {
    const struct {
        Kind kind;
        QColor accent, top, bottom;
    } table[] = {
        {Kind::hail, rgb(1.0f, 0.82f, 0.3f), rgb(0.16f, 0.12f, 0.32f), rgb(0.36f, 0.22f, 0.5f)},
        {Kind::thunderstorm, rgb(1.0f, 0.82f, 0.3f), rgb(0.16f, 0.12f, 0.32f),
         rgb(0.36f, 0.22f, 0.5f)},
        {Kind::freezingRain, rgb(0.6f, 0.9f, 1.0f), rgb(0.12f, 0.22f, 0.36f),
         rgb(0.3f, 0.55f, 0.7f)},
        {Kind::wind, rgb(0.5f, 0.95f, 0.85f), rgb(0.1f, 0.26f, 0.3f), rgb(0.3f, 0.42f, 0.48f)},
        {Kind::heavySnow, rgb(0.85f, 0.92f, 1.0f), rgb(0.25f, 0.32f, 0.48f),
         rgb(0.55f, 0.65f, 0.82f)},
        {Kind::heavyRain, rgb(0.45f, 0.7f, 1.0f), rgb(0.06f, 0.14f, 0.34f),
         rgb(0.18f, 0.36f, 0.66f)},
        {Kind::heat, rgb(1.0f, 0.55f, 0.25f), rgb(0.55f, 0.12f, 0.08f), rgb(0.95f, 0.5f, 0.12f)},
        {Kind::cold, rgb(0.6f, 0.9f, 1.0f), rgb(0.05f, 0.12f, 0.3f), rgb(0.2f, 0.5f, 0.75f)},
    };
    // One row per kind: adding a kind fails here until its colours are added to the table.
    ASSERT_EQ(std::size(table), WeatherAlert::allKinds.size());
    for (const auto& row : table) {
        // Names the kind in any failure from this row.
        SCOPED_TRACE(WeatherAlert::rawValue(row.kind).toStdString());
        EXPECT_EQ(WeatherAlertStyle::of(row.kind),
                  (WeatherAlertStyle::Look{row.accent, row.top, row.bottom}));
        // What QML asks by its own spelling of the kind.
        EXPECT_EQ(WeatherAlertStyle::accent(toQml(row.kind)), row.accent);
        EXPECT_EQ(WeatherAlertStyle::gradientTop(toQml(row.kind)), row.top);
        EXPECT_EQ(WeatherAlertStyle::gradientBottom(toQml(row.kind)), row.bottom);
    }
}

TEST(WeatherAlertStyle, ANumberThatNamesNoKindWarnsAndGetsTheFirstKindsColours) {
    test::LogCapture log;
    // A value naming no kind must log one warning and fall back to hail's colours, hail being the
    // first kind.
    EXPECT_EQ(WeatherAlertStyle::accent(static_cast<QmlKind>(8)),
              WeatherAlertStyle::of(Kind::hail).accent);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().message.contains(QStringLiteral("names no kind")));
}

TEST(WeatherAlertCanvas, TheHashIsTheFractionOfAScaledSine) {
    // Exact values to 1e-8 catch any change to the formula; the loop then checks that every result
    // over a 60 by 32 grid stays in [0, 1).
    EXPECT_DOUBLE_EQ(WeatherAlertCanvas::r(0, 0), 0);
    EXPECT_NEAR(WeatherAlertCanvas::r(1, 2), 0.0739041036, 1e-8);
    EXPECT_NEAR(WeatherAlertCanvas::r(3, 13), 0.4988471286, 1e-8);
    EXPECT_NEAR(WeatherAlertCanvas::r(7, 29), 0.1401713522, 1e-8);
    for (int i = 0; i < 60; ++i) {
        for (int k = 0; k < 32; ++k) {
            const double r = WeatherAlertCanvas::r(i, k);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, 1);
        }
    }
}

TEST(WeatherAlertCanvas, AHailstonePastTheFloorBouncesBackAboveIt) {
    const QSizeF size(118, 88);
    // The floor is 5 above the bottom edge: 88 - 5 = 83.
    const double floor = 88 - 5;
    const int i = 4;
    // The speed falls between 120 and 180 pixels a second, as r lies in [0, 1).
    const double speed = 120 + 60 * WeatherAlertCanvas::r(i, 8);
    // The moment its fall reaches `y`, in the first cycle after 100 s.
    const auto at = [&](double y) {
        // The fall repeats every height + 10 = 98 pixels, offset by a per-stone start, so adding
        // 98 / speed gives the same height one cycle later.
        const double start = (88 + 10) * WeatherAlertCanvas::r(i, 9);
        double t = (y - start) / speed;
        while (t < 100) {
            t += (88 + 10) / speed;
        }
        return t;
    };
    const WeatherAlertCanvas::Disc below = WeatherAlertCanvas::hailstone(i, at(floor + 3), size);
    // Worked example: 3 past the floor is drawn 1.6 × 3 = 4.8 above it, at 83 - 4.8 = 78.2, while
    // at y = 40, above the floor, the stone is drawn where it falls.
    EXPECT_NEAR(below.centre.y(), floor - 4.8, 1e-6) << "3 below the floor is drawn 4.8 above";
    EXPECT_NEAR(WeatherAlertCanvas::hailstone(i, at(40), size).centre.y(), 40, 1e-6);
    EXPECT_NEAR(below.centre.x(), 118 * WeatherAlertCanvas::r(i, 10), 1e-9);
    EXPECT_NEAR(below.radius, 1.6 + 1.4 * WeatherAlertCanvas::r(i, 11), 1e-9);
}

TEST(WeatherAlertCanvas, EachFlashPeriodHasItsOwnBoltAtBothFlashes) {
    const QSizeF size(118, 88);
    // A time 1000 periods in, so the offsets 0.03 and 0.17 both fall inside one period.
    const double period = 1000 * WeatherAlertCanvas::flashPeriod;
    const auto first = WeatherAlertCanvas::bolt(period + 0.03, size);
    const auto second = WeatherAlertCanvas::bolt(period + 0.17, size);
    const auto next =
        WeatherAlertCanvas::bolt(period + WeatherAlertCanvas::flashPeriod + 0.03, size);
    ASSERT_TRUE(first && second && next);
    EXPECT_EQ(*first, *second);
    EXPECT_NE(*first, *next);
    EXPECT_FALSE(WeatherAlertCanvas::bolt(period + 0.1, size)) << "dark between the flashes";
    EXPECT_FALSE(WeatherAlertCanvas::bolt(period + 1.0, size));
    // From the top edge, a quarter to three quarters across, down past 85 % of the height in
    // steps of 8 to 16.
    EXPECT_EQ(first->front().y(), 0);
    EXPECT_GE(first->front().x(), 0.25 * 118);
    EXPECT_LE(first->front().x(), 0.75 * 118);
    EXPECT_GE(first->back().y(), 0.85 * 88);
    // Each segment goes 8 to under 16 down and at most 8 sideways.
    for (qsizetype n = 1; n < first->size(); ++n) {
        const QPointF step = first->at(n) - first->at(n - 1);
        EXPECT_GE(step.y(), 8);
        EXPECT_LT(step.y(), 16);
        EXPECT_LE(std::abs(step.x()), 8);
    }
}

TEST(WeatherAlertCanvas, TheFlashIsBrightThenFaintOncePerPeriod) {
    const double p = WeatherAlertCanvas::flashPeriod;
    // In each period the flash is bright (0.55) before 0.07, dark through 0.14, faint (0.35) up to
    // just before 0.2, then dark. The last two rows show the pattern repeats every period.
    const std::pair<double, double> table[] = {
        {0, 0.55},     {0.069, 0.55}, {0.07, 0}, {0.14, 0},        {0.141, 0.35},
        {0.199, 0.35}, {0.2, 0},      {1.7, 0},  {p + 0.01, 0.55}, {5 * p + 0.15, 0.35},
    };
    for (const auto& [t, opacity] : table) {
        EXPECT_DOUBLE_EQ(WeatherAlertCanvas::flashOpacity(t), opacity) << "t = " << t;
    }
    EXPECT_TRUE(WeatherAlertCanvas::flashes(Kind::hail));
    EXPECT_TRUE(WeatherAlertCanvas::flashes(Kind::thunderstorm));
    EXPECT_FALSE(WeatherAlertCanvas::flashes(Kind::heavyRain));
}

TEST(WeatherAlertCanvas, TheSymbolBobsAndOnlyWindTurnsAndOnlyHeatPulses) {
    // At t = 0.5 every kind drops by sin(0.8) × 2.5 ≈ 1.79. Wind also turns sin(1.1) × 6 ≈ 5.35
    // degrees, and heat scales to 1 + 0.06 × sin(1.2) ≈ 1.056.
    const double t = 0.5;
    const double drop = std::sin(1.6 * t) * 2.5;
    const struct {
        Kind kind;
        WeatherAlertCanvas::Pose pose;
    } table[] = {
        {Kind::wind, {std::sin(2.2 * t) * 6, drop, 1}},
        {Kind::heat, {0, drop, 1 + 0.06 * std::sin(2.4 * t)}},
        {Kind::hail, {0, drop, 1}},
        {Kind::cold, {0, drop, 1}},
    };
    for (const auto& row : table) {
        const WeatherAlertCanvas::Pose pose = WeatherAlertCanvas::symbolPose(row.kind, t);
        EXPECT_DOUBLE_EQ(pose.degrees, row.pose.degrees);
        EXPECT_DOUBLE_EQ(pose.drop, row.pose.drop);
        EXPECT_DOUBLE_EQ(pose.scale, row.pose.scale);
    }
}

// The scene on the software renderer, its time in the test's hands.
class WeatherSceneOnScreen : public testing::Test {
protected:
    WeatherAlertScene* show(test::ViewHarness& view, QmlKind kind, double origin, bool running) {
        // The item is the 118 by 88 tile plus a margin on every side, leaving room for what the
        // scene draws past the tile.
        const double m = WeatherAlertScene::margin();
        auto* item = qobject_cast<WeatherAlertScene*>(
            view.load(QStringLiteral("Orlet.Weather"), QStringLiteral("WeatherAlertScene"),
                      {{QStringLiteral("kind"), static_cast<int>(kind)},
                       {QStringLiteral("origin"), origin},
                       {QStringLiteral("animating"), running}},
                      QSizeF(118 + 2 * m, 88 + 2 * m)));
        // EXPECT, not ASSERT, since gtest's ASSERT needs a void function; a failed load returns
        // null, and callers that go on using the item check it again.
        EXPECT_NE(item, nullptr);
        return item;
    }

    test::ViewHarness view_;
};

TEST_F(WeatherSceneOnScreen, TwoScenesOfAKindAndSizeDrawTheSamePictureAtTheSameTime) {
    const double t = 3400.03; // in a flash
    for (const QmlKind kind : {QmlKind::Hail, QmlKind::Wind, QmlKind::Heat}) {
        show(view_, kind, t, false);
        const QImage first = view_.grab();
        // A separate harness, so the second picture comes from another view and not a redraw of
        // the first.
        test::ViewHarness other;
        show(other, kind, t, false);
        EXPECT_EQ(first, other.grab()) << static_cast<int>(kind);
        show(other, kind, t + 0.5, false);
        EXPECT_NE(first, other.grab()) << "the picture moves with time";
    }
}

// Average brightness of the tile's middle.
double brightness(const QImage& image) {
    // Averages qGray (0 to 255) over a 100 by 60 block around the centre.
    double sum = 0;
    int count = 0;
    const QPoint centre = image.rect().center();
    for (int y = centre.y() - 30; y < centre.y() + 30; ++y) {
        for (int x = centre.x() - 50; x < centre.x() + 50; ++x) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return sum / count;
}

TEST_F(WeatherSceneOnScreen, AStormFlashBrightensTheTileAndTheTileHasRoundCorners) {
    show(view_, QmlKind::Thunderstorm, 3400.03, false);
    const QImage flash = view_.grab();
    show(view_, QmlKind::Thunderstorm, 3401.0, false);
    const QImage dark = view_.grab();
    // The flash must lift the middle's mean grey by more than 60 of 255.
    EXPECT_GT(brightness(flash), brightness(dark) + 60);
    // Just inside the tile's corner square, outside its rounding: no gradient there.
    const int m = static_cast<int>(WeatherAlertScene::margin());
    // (m + 1, m + 1) sits in the corner square outside the rounding, while (m + 20, m + 2) lies
    // along the top edge inside the gradient.
    const QColor corner = dark.pixelColor(m + 1, m + 1);
    const QColor inside = dark.pixelColor(m + 20, m + 2);
    EXPECT_LT(corner.blue() + corner.red(), inside.blue() + inside.red() - 40);
}

TEST_F(WeatherSceneOnScreen, TimeFollowsAnimationFramesAtThirtyASecondOnlyWhileShown) {
    WeatherAlertScene* scene = show(view_, QmlKind::HeavyRain, 100, true);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isRunning());
    QSignalSpy redraws(scene, &WeatherAlertScene::timeChanged);
    // At thirty a second, 1.008 s is 30.24 steps, hence 29 or 30 timeChanged signals and a time
    // near 101.
    view_.advance(1008ms); // 63 frames of 16 ms
    EXPECT_GE(redraws.count(), 29);
    EXPECT_LE(redraws.count(), 30);
    EXPECT_NEAR(scene->time(), 101, 1.0 / 30 + 0.02);
    // Whole thirtieths of a second after the origin.
    const double frames = (scene->time() - 100) * 30;
    EXPECT_NEAR(frames, std::round(frames), 1e-6);

    // Hidden: the time stands and nothing is redrawn.
    scene->parentItem()->setVisible(false);
    view_.settle();
    EXPECT_FALSE(scene->isRunning());
    const double stood = scene->time();
    redraws.clear();
    view_.advance(500ms);
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_EQ(scene->time(), stood);

    // Shown again, it goes on from there without leaping over the hidden time (one frame
    // moves it a tenth of a second at most).
    scene->parentItem()->setVisible(true);
    view_.settle();
    EXPECT_TRUE(scene->isRunning());
    view_.advance(496ms);
    // 496 ms shown must add over 0.4 s, and at most 0.5 s plus one frame's jump of up to 0.1 s and
    // one thirtieth.
    EXPECT_GT(scene->time(), stood + 0.4);
    EXPECT_LT(scene->time(), stood + 0.5 + 0.1 + 1.0 / 30);

    // Switching animating off stops the scene even while it is shown.
    scene->setAnimating(false);
    EXPECT_FALSE(scene->isRunning());
}

TEST(WeatherAlertCardOnScreen, ShowsTheAlertsTextsInItsColoursAndGrowsItsSceneIn) {
    test::ViewHarness view;
    view.load(QStringLiteral("Orlet.Weather"), QStringLiteral("WeatherAlertCard"),
              {{QStringLiteral("kind"), static_cast<int>(QmlKind::Heat)},
               {QStringLiteral("title"), QStringLiteral("Extreme heat")},
               {QStringLiteral("timing"), QStringLiteral("Now \u00b7 39\u00b0")},
               {QStringLiteral("advice"), QStringLiteral("Drink water, avoid the midday sun")},
               {QStringLiteral("notchHeight"), 24}},
              QSizeF(440, 156));
    auto* scene = view.root()->findChild<QQuickItem*>(QStringLiteral("scene"));
    ASSERT_NE(scene, nullptr);
    QQuickItem* frame = scene->parentItem();
    // The scene's frame starts at 0.6 scale and fully transparent.
    EXPECT_DOUBLE_EQ(frame->scale(), 0.6);
    EXPECT_DOUBLE_EQ(frame->opacity(), 0);
    double largest = 0;
    // 90 frames of 16 ms is 1.44 s, enough for the spring to settle within 0.002 of 1.
    for (int i = 0; i < 90; ++i) {
        view.advance(16ms);
        largest = std::max(largest, frame->scale());
    }
    EXPECT_GT(largest, 1.01) << "an underdamped spring overshoots";
    EXPECT_NEAR(frame->scale(), 1, 0.002);
    EXPECT_NEAR(frame->opacity(), 1, 0.002);
    // The frame keeps the tile size the canvas tests use.
    EXPECT_EQ(frame->width(), 118);
    EXPECT_EQ(frame->height(), 88);

    // Without a place there is no place line.
    EXPECT_EQ(view.visibleTexts(),
              (QStringList{"Weather alert", "Extreme heat", "Now \u00b7 39\u00b0",
                           "Drink water, avoid the midday sun"}));
    EXPECT_EQ(view.symbol(QStringLiteral("location.fill")), nullptr);
    EXPECT_NE(view.symbol(QStringLiteral("exclamationmark.triangle.fill")), nullptr);
    // Compared as rgba so that float rounding in the colour cannot make equal colours differ.
    EXPECT_EQ(view.itemWithText(QStringLiteral("Now \u00b7 39\u00b0"))
                  ->property("color")
                  .value<QColor>()
                  .rgba(),
              WeatherAlertStyle::of(Kind::heat).accent.rgba());
    // Setting the place after loading must show its text and the location symbol; settle lets the
    // bindings update first.
    view.root()->setProperty("place", QStringLiteral("Lyon"));
    view.settle();
    EXPECT_NE(view.itemWithText(QStringLiteral("Lyon")), nullptr);
    EXPECT_NE(view.symbol(QStringLiteral("location.fill")), nullptr);
    // The scene sits right of the card's 16-point padding, below the notch's own height.
    EXPECT_NEAR(view.rectOf(frame).left(), 16, 0.01);
    EXPECT_GT(view.rectOf(frame).top(), 24);
    // itemsOutside must list exactly one item, the scene.
    EXPECT_TRUE(view.itemsOutside().size() == 1 && view.itemsOutside().front() == scene)
        << "only the scene's glow reaches past the card";
}

} // namespace
} // namespace orlet
