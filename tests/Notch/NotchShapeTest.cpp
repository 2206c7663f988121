/*
 * Checks the notch outline and how its background is styled. NotchShape holds an ear size and a
 * bottom corner radius, and earIn and cornerIn shrink them to the rectangle, so path gives an
 * outline that hangs from the top with concave ears and never folds over. NotchBackgroundStyle::of
 * turns an Input into fill stops, an edge gradient and colour, translucency, and a shadow colour
 * and radius. The Input holds whether the notch is open, the surface, the edge, a tint, an
 * optional media colour, and two numbers whose ratio sets where the black top ends.
 */
#include "Notch/NotchShape.h"

#include "Notch/NotchBackgroundStyle.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using Style = NotchBackgroundStyle;

struct OutlineCase {
    const char* name;
    QRectF rect;
    NotchShape shape;
    double ear;
    double corner;
};

TEST(NotchShape, EarsAndCornersShrinkToFitTheRectangle) {
    // Traced: at 20 wide the ears shrink to a quarter of the width, 20 / 4 = 5, and the corners
    // also come to 5; at 10 high the corners shrink to half the height, 5, while the ears keep 6;
    // an empty rectangle gives 0 for both.
    const OutlineCase cases[] = {
        {"closed notch of 200", {0, 0, 212, 32}, {6, 12}, 6, 12},
        {"open notch", {0, 0, 532, 196}, {16, 26}, 16, 26},
        {"narrow: ears a quarter of the width", {0, 0, 20, 40}, {16, 26}, 5, 5},
        {"short: corners half the height", {0, 0, 212, 10}, {6, 12}, 6, 5},
        {"empty", {0, 0, 0, 0}, {6, 12}, 0, 0},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.shape.earIn(c.rect), c.ear);
        EXPECT_DOUBLE_EQ(c.shape.cornerIn(c.rect), c.corner);
    }
}

TEST(NotchShape, TheOutlineHangsFromTheTopWithConcaveEars) {
    const QRectF rect(10, 0, 212, 32);
    const QPainterPath path = NotchShape{6, 12}.path(rect);
    // The outline fills the rectangle exactly, so the ears reach the top corners at x = 10 and x =
    // 222.
    EXPECT_EQ(path.boundingRect(), rect);
    // The ear is concave: just under the top corner is outside, the body's side inside.
    EXPECT_FALSE(path.contains(QPointF(11, 4)));
    // With ears of 6, the body's side starts at x = 16, so (17, 10) lies just inside it.
    EXPECT_TRUE(path.contains(QPointF(17, 10)));
    EXPECT_TRUE(path.contains(QPointF(116, 1)));
    // The bottom corners are rounded by 12: the corner point itself is outside.
    EXPECT_FALSE(path.contains(QPointF(16.5, 31.5)));
    EXPECT_TRUE(path.contains(QPointF(28, 31)));
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
}

TEST(NotchShape, ANarrowRectangleNeverCrossesItself) {
    const QRectF rect(0, 0, 20, 40);
    const QPainterPath path = NotchShape{16, 26}.path(rect);
    // Without a clamp the ears would meet past the middle and the outline would fold over.
    EXPECT_TRUE(path.contains(QPointF(10, 20)));
    EXPECT_FALSE(path.contains(QPointF(2, 30)));
    EXPECT_FALSE(path.contains(QPointF(18, 30)));
}

TEST(NotchBackgroundStyle, TheBlackTopIsAFractionOfTheHeightAtMostNineTenths) {
    struct Case {
        double blackTop;
        double height;
        double f;
    };
    // 37 over 37 would be 1 but is capped at 0.9, and a height of 0 also gives 0.9 rather than
    // dividing by zero.
    const Case cases[] = {{37, 37, 0.9}, {37, 196, 37.0 / 196}, {0.5, 1, 0.5}, {3, 0, 0.9}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Style::blackFraction(c.blackTop, c.height), c.f)
            << c.blackTop << " over " << c.height;
    }
}

TEST(NotchBackgroundStyle, SurfacesEdgesAndShadowsByState) {
    const QColor tint = QColor::fromRgbF(0.2f, 0.6f, 1.0f);
    const QColor glow = QColor::fromRgbF(0.9f, 0.3f, 0.1f);
    struct Case {
        const char* name;
        Style::Input input;
        bool translucent;
        bool edge;
        QColor shadow;
        double radius;
    };
    // Every open case shares one tint, no media colour unless one is given, and the 37 over 196
    // black top.
    auto open = [&](Style::Surface surface, Style::Edge edge, std::optional<QColor> media = {}) {
        return Style::Input{true, surface, edge, tint, media, 37, 196};
    };
    // Takes the colour by value, so setting its alpha leaves the caller's colour as it was.
    auto alpha = [](QColor c, float a) {
        c.setAlphaF(a);
        return c;
    };
    // A closed notch casts a transparent shadow of radius 14 whatever its look; only glass is
    // translucent, only a Line edge draws a line, a Glow edge casts a tint shadow of alpha 0.6 and
    // radius 22, and a media colour takes the place of the tint at alpha 0.5.
    const Case cases[] = {
        {"closed, whatever the look",
         {false, Style::Surface::Glass, Style::Edge::Line, tint, {}, 32, 32},
         false,
         false,
         alpha(Qt::black, 0),
         14},
        {"open black", open(Style::Surface::Black, Style::Edge::None), false, false,
         alpha(Qt::black, 0.55f), 14},
        {"open glass with a line", open(Style::Surface::Glass, Style::Edge::Line), true, true,
         alpha(Qt::black, 0.55f), 14},
        {"open with a glowing edge", open(Style::Surface::Tinted, Style::Edge::Glow), false, false,
         alpha(tint, 0.6f), 22},
        {"media glow beats the edge", open(Style::Surface::Black, Style::Edge::Glow, glow), false,
         false, alpha(glow, 0.5f), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Style style = Style::of(c.input);
        EXPECT_EQ(style.translucent, c.translucent);
        EXPECT_EQ(style.edgeLine, c.edge);
        // Compares rgba values so that the alpha must match too, not only the colour.
        EXPECT_EQ(style.shadowColor.rgba(), c.shadow.rgba());
        EXPECT_DOUBLE_EQ(style.shadowRadius, c.radius);
    }
}

TEST(NotchBackgroundStyle, FillStopsKeepTheCameraHousingBlack) {
    const QColor tint = QColor::fromRgbF(1, 0, 0);
    const Style tinted =
        Style::of({true, Style::Surface::Tinted, Style::Edge::Line, tint, {}, 37, 196});
    const double f = 37.0 / 196;
    ASSERT_EQ(tinted.fill.size(), 3u);
    // The second stop sits at the black top's fraction and is pure black, so the fill stays black
    // down to the bottom of the camera housing.
    EXPECT_EQ(tinted.fill[1], std::make_pair(f, QColor(Qt::black)));
    // 0.3 of the way from the dark blue-black to the tint.
    EXPECT_NEAR(tinted.fill[2].second.redF(), 0.03 + 0.97 * 0.3, 1e-3);
    EXPECT_NEAR(tinted.fill[2].second.blueF(), 0.045 * 0.7, 1e-3);
    // The edge fades in below the black top.
    ASSERT_EQ(tinted.edgeFade.size(), 3u);
    // The edge is fully transparent at the black top and reaches full alpha at the last stop,
    // while its colour carries alpha 0.6.
    EXPECT_EQ(tinted.edgeFade[1].second.alpha(), 0);
    EXPECT_EQ(tinted.edgeFade[2].second.alpha(), 255);
    EXPECT_NEAR(tinted.edgeColor.alphaF(), 0.6, 1e-3);

    const Style glass =
        Style::of({true, Style::Surface::Glass, Style::Edge::None, tint, {}, 37, 196});
    // Glass adds a fourth stop, 0.14 below the black top at about 0.329, fading from alpha 0.25 to
    // 0.15 at the bottom.
    ASSERT_EQ(glass.fill.size(), 4u);
    EXPECT_DOUBLE_EQ(glass.fill[2].first, f + 0.14);
    EXPECT_NEAR(glass.fill[2].second.alphaF(), 0.25, 1e-2);
    EXPECT_NEAR(glass.fill[3].second.alphaF(), 0.15, 1e-2);
    // A tint that is not a colour blends to black.
    EXPECT_EQ(Style::tinted(QColor()), QColor(Qt::black));
}

} // namespace
} // namespace orlet
