#include "Wayland/LayerShellPanel.h"

#include <gtest/gtest.h>

// Regions in failures as their rectangles, found where QRegion lives.
static void PrintTo(const QRegion& region, std::ostream* out) {
    for (const QRect& rect : region) {
        *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y() << " ";
    }
}

namespace orlet {
namespace {

struct RegionCase {
    const char* name;
    Rect hot;           ///< model coordinates, y up
    bool ignoresClicks; ///< the pointer is away: only the hot area listens
    QRegion expected;   ///< panel pixels, y down
};

// A panel at the top of a 1440 x 900 display: its top edge is y = 900.
const Rect frame{396, 676, 648, 224};
// The open body with its ears, in panel pixels.
const QRect body(28, 0, 592, 200);

class InputRegion : public testing::TestWithParam<RegionCase> {};

TEST_P(InputRegion, IsTheHotAreaInPanelPixelsPlusTheBodyWhileItTakesClicks) {
    const RegionCase& c = GetParam();
    EXPECT_EQ(LayerShellPanel::inputRegion(frame, c.hot, body, c.ignoresClicks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LayerShellPanel, InputRegion,
    testing::Values(
        // The closed notch's hot strip: 8 above the screen's edge is cut off, never negative.
        RegionCase{
            "ClosedStripCutAtTheTopEdge", {607, 868, 226, 40}, true, QRegion(211, 0, 226, 32)},
        RegionCase{"StripInsideThePanel", {620, 870, 200, 30}, true, QRegion(224, 0, 200, 30)},
        RegionCase{"OpenAddsTheBody",
                   {607, 868, 226, 40},
                   false,
                   QRegion(211, 0, 226, 32) + QRegion(body)},
        // A hot area wider than the panel listens only on the panel.
        RegionCase{"WiderThanThePanel", {300, 880, 900, 30}, true, QRegion(0, 0, 648, 20)},
        // A hot area off the panel would leave no way in: the body listens instead.
        RegionCase{"NeverEmpty", {0, 0, 10, 10}, true, QRegion(body)}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orlet
