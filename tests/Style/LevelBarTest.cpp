/*
 * Tests the level bar and the helpers it draws with: the clamped fill fraction, the text shrink
 * scale, the bar's QML layout and spring motion, and the blurred shadow image. The on-screen tests
 * load the bar through a view harness whose clock is advanced by hand, so each frame's width can
 * be read and held against the spring's closed form.
 */
#include "Style/ShadowImage.h"
#include "Style/Spring.h"
#include "Style/views/Fonts.h"
#include "Style/views/Levels.h"
#include "ViewHarness.h"

#include <QPainterPath>
#include <gtest/gtest.h>
#include <limits>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// Fractions below 0 or above 1 pin to the ends, and a NaN fraction gives an empty bar.
TEST(Levels, TheFillIsTheFractionClampedToTheBar) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> table[] = {
        {-0.2, 0}, {0, 0}, {0.001, 0.001}, {0.42, 0.42}, {1, 1}, {1.3, 1}, {nan, 0},
    };
    for (const auto& [fraction, fill] : table) {
        EXPECT_DOUBLE_EQ(Levels::fill(fraction), fill) << fraction;
    }
}

// From the rows, the scale is available over natural width, held between the minimum and 1. 90
// over 100 gives 0.9, and 90 over 200 gives 0.45, which stops at 0.75. An empty text of natural
// width 0 stays at 1.
TEST(Fonts, ALongLineShrinksToFitButNeverBelowItsLimit) {
    const struct {
        const char* sentence;
        double available, natural, minimum, scale;
    } table[] = {
        {"a line that fits keeps its size", 90, 60, 0.8, 1},
        {"exactly fitting keeps its size", 90, 90, 0.8, 1},
        {"a little too long shrinks just enough", 90, 100, 0.8, 0.9},
        {"far too long stops at the limit", 90, 200, 0.75, 0.75},
        {"no room at all is the limit", 0, 50, 0.8, 0.8},
        {"an empty text keeps its size", 90, 0, 0.8, 1},
        {"a limit above 1 never grows the text", 90, 100, 1.5, 1},
    };
    for (const auto& row : table) {
        EXPECT_DOUBLE_EQ(Fonts::fitScale(row.available, row.natural, row.minimum), row.scale)
            << row.sentence;
    }
}

// A bar 44 wide, as the pop-ups show it, with its fraction set from the test.
class LevelBarOnScreen : public testing::Test {
protected:
    // The bar starts at fraction 0.5 in a 44 by 4 box. The test stops early if the bar or its fill
    // child is missing, since every check reads that child.
    void SetUp() override {
        bar_ = view_.load(QStringLiteral("Orlet.Style"), QStringLiteral("LevelBar"),
                          {{QStringLiteral("fraction"), 0.5}}, QSizeF(44, 4));
        ASSERT_NE(bar_, nullptr);
        fill_ = bar_->findChild<QQuickItem*>(QStringLiteral("fill"));
        ASSERT_NE(fill_, nullptr);
    }

    // The fill's drawn width, 0 when it is not drawn.
    double fill() const { return fill_->isVisible() ? fill_->width() : 0; }

    test::ViewHarness view_;
    QQuickItem* bar_ = nullptr;
    QQuickItem* fill_ = nullptr;
};

TEST_F(LevelBarOnScreen, IsAFourPointCapsuleWithAFaintTrack) {
    EXPECT_EQ(bar_->height(), 4);
    auto* track = bar_->findChild<QQuickItem*>(QStringLiteral("track"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->width(), 44);
    EXPECT_EQ(track->property("radius").toDouble(), 2);
    EXPECT_EQ(track->property("color").value<QColor>().rgba(), qRgba(255, 255, 255, 51));
    EXPECT_DOUBLE_EQ(fill(), 22) << "a new bar shows its level at once";
}

TEST_F(LevelBarOnScreen, ABarPastEitherEndIsFullOrEmptyAfterItsSpring) {
    // For 0.25 the settled fill is 0.25 times 44, which is 11. 600 ms is long enough for the
    // spring to settle, so 0.1 is close enough.
    for (const auto& [fraction, width] : {std::pair{1.3, 44.0}, {-0.2, 0.0}, {0.25, 11.0}}) {
        bar_->setProperty("fraction", fraction);
        view_.advance(600ms);
        EXPECT_NEAR(fill(), width, 0.1) << fraction;
        EXPECT_GE(fill(), 0);
        EXPECT_LE(fill(), 44);
    }
}

TEST_F(LevelBarOnScreen, AChangeFollowsTheQuickSpringWithoutOvershoot) {
    bar_->setProperty("fraction", 1.0);
    view_.settle();
    // The spring the bar is held against: response 0.15 with damping fraction 1.
    const Spring spring{0.15, 1.0};
    double previous = fill();
    for (int frame = 1; frame <= 30; ++frame) {
        view_.advance(16ms);
        const double shown = fill() / 44;
        // The real spring to within a step's lead, never past its target.
        const double t = (frame + 0.5) * Spring::stepSeconds;
        // The fill goes from half the bar to all of it, so the closed form runs from 0.5 towards
        // 1.0, starting at rest.
        EXPECT_NEAR(shown, spring.at(t, 0.5, 1.0).position, 0.03) << "frame " << frame;
        EXPECT_LE(shown, 1.0);
        EXPECT_GE(fill(), previous);
        previous = fill();
    }
    EXPECT_NEAR(fill(), 44, 0.1);

    // With its spring off, the bar follows the fraction at once.
    bar_->setProperty("springs", false);
    bar_->setProperty("fraction", 0.1);
    view_.settle();
    EXPECT_NEAR(fill(), 4.4, 1e-9);
}

TEST(ShadowImage, ABlurredShapeFadesFromItsColourToClearWithinItsReach) {
    QPainterPath square;
    square.addRect(0, 0, 40, 40);
    // A 40 by 40 square in fully opaque orange, with 12 as its blur argument, drawn at device
    // pixel ratio 2.
    const ShadowImage::Drawn drawn = ShadowImage::of(square, QColor(255, 128, 0, 255), 12, 2);
    const double reach = ShadowImage::reach(12);
    EXPECT_EQ(reach, 18);
    EXPECT_EQ(drawn.origin, QPointF(-reach, -reach));
    EXPECT_EQ(drawn.image.devicePixelRatio(), 2);
    // The reach of 18 pads each side, so the image spans 40 plus 36 points each way, which is 152
    // pixels at ratio 2.
    ASSERT_EQ(drawn.image.size(), QSize(2 * (40 + 36), 2 * (40 + 36)));
    // Turns a point in the square's coordinates into a pixel by subtracting the origin and then
    // doubling. For example, x 0 lands on pixel 36.
    const auto alphaAt = [&](double x, double y) {
        return qAlpha(drawn.image.pixel(static_cast<int>((x - drawn.origin.x()) * 2),
                                        static_cast<int>((y - drawn.origin.y()) * 2)));
    };
    EXPECT_GT(alphaAt(20, 20), 245) << "the middle keeps the colour";
    EXPECT_NEAR(alphaAt(0, 20), 128, 12) << "half way down at the edge";
    EXPECT_LT(alphaAt(-12, 20), 10) << "two standard deviations out is nearly clear";
    EXPECT_EQ(alphaAt(-17.5, 20), 0);
    // The colour is kept, premultiplied.
    const QRgb middle = drawn.image.pixel(drawn.image.width() / 2, drawn.image.height() / 2);
    EXPECT_NEAR(qRed(middle), qAlpha(middle), 2);
    // Green was 128 of 255, so once premultiplied it is about half the alpha.
    EXPECT_NEAR(qGreen(middle) * 2, qAlpha(middle), 4);
    EXPECT_EQ(qBlue(middle), 0);
}

} // namespace
} // namespace orlet
