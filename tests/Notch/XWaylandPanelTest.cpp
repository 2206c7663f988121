// The pure rules of the notch window under Xwayland: telling the server apart, and where the
// window that follows the body sits.
#include "Notch/NotchGeometry.h"
#include "Notch/NotchWindowFrame.h"
#include "Notch/ScreenCoordinates.h"
#include "Notch/XWaylandCheck.h"
#include "QtTestSupport.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

// decide gets the override bytes, whether the server has the Xwayland extension, and the output
// names. A readable override ("1", or "0" even with a trailing line feed) wins over both signs.
// Otherwise the extension, or an output name starting with XWAYLAND, means Xwayland. An unreadable
// override is ignored and comes back as a problem text naming what the server looked like.
TEST(XWaylandCheck, TheServersOwnWordDecidesUnlessTheOverrideIsReadable) {
    struct Case {
        const char* name;
        QByteArray override;
        bool extension;
        QStringList outputs;
        XWaylandCheck::Result expected;
    };
    const QString unreadable =
        QStringLiteral("ORLET_XWAYLAND is \"yes\", not 1 or 0: ignored, the X server looks like ");
    const Case cases[] = {
        {"a plain X server", "", false, {"DUMMY0", "HDMI-1"}, {false, std::nullopt}},
        {"Xwayland with its extension", "", true, {}, {true, std::nullopt}},
        {"an older Xwayland, known by its outputs", "", false, {"XWAYLAND0"}, {true, std::nullopt}},
        {"a second output of Xwayland",
         "",
         false,
         {"XWAYLAND3", "XWAYLAND4"},
         {true, std::nullopt}},
        {"a name that only contains the word", "", false, {"DP-XWAYLAND"}, {false, std::nullopt}},
        {"forced on", "1", false, {"DUMMY0"}, {true, std::nullopt}},
        {"forced off", "0\n", true, {"XWAYLAND0"}, {false, std::nullopt}},
        {"an unreadable override on Xwayland",
         "yes",
         false,
         {"XWAYLAND0"},
         {true, unreadable + "Xwayland"}},
        {"an unreadable override elsewhere",
         "yes",
         false,
         {"DUMMY0"},
         {false, unreadable + "a plain X server"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XWaylandCheck::Result result =
            XWaylandCheck::decide(c.override, c.extension, c.outputs);
        // The flag and the problem text are checked separately, so a failure shows which of the
        // two differs.
        EXPECT_EQ(result.xwayland, c.expected.xwayland);
        EXPECT_EQ(result.problem, c.expected.problem);
    }
}

// Bodies with their ears, as the panel measures them (Notch/views/NotchPanel::bodyRect).
const QRect closedBody{(648 - 202) / 2, 0, 202, 24};
// Both bodies are centred in a 648-wide panel, so the closed body starts at x 223 and the open one
// at x 28.
const QRect openBody{(648 - 592) / 2, 0, 592, 196};
constexpr int shadow = 40;

// covering takes the bounding box of both bodies, grows it by the shadow at the sides and bottom
// only, and clips it to the panel. For the closed case, 223 - 40 = 183, 202 + 80 = 282 and 24 + 40
// = 64. For the pop-up, which starts at x 174, that gives 134, 380 and 100. With the open body,
// the box is clipped to the full 648 width and a height of 224.
TEST(NotchWindowFrame, CoversBothBodiesWithTheirShadowInsideThePanel) {
    struct Case {
        const char* name;
        QRect from;
        QRect to;
        int shadow;
        QRect expected;
    };
    const Case cases[] = {
        {"closed", closedBody, closedBody, shadow, {183, 0, 282, 64}},
        {"closed without shadow", closedBody, closedBody, 0, closedBody},
        // The shadow of the open body reaches past the panel, which cut it before as well.
        {"opening", closedBody, openBody, shadow, {0, 0, 648, 224}},
        {"open", openBody, openBody, shadow, {0, 0, 648, 224}},
        {"closing", openBody, closedBody, shadow, {0, 0, 648, 224}},
        {"open, without shadow", openBody, openBody, 0, openBody},
        {"a pop-up growing the closed body",
         closedBody,
         {(648 - 300) / 2, 0, 300, 60},
         shadow,
         {134, 0, 380, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchWindowFrame::covering(c.from, c.to, c.shadow), c.expected);
    }
}

// Displays are given in bottom-left coordinates and turned into Qt's top-left ones against the
// 1440 x 900 primary. On the primary, the panel starts at (1440 - 648) / 2 = 396, and 396 + 183 =
// 579. The 800-tall display to its right has its top at 900 - 800 = 100. The display above has its
// top at 900 - (900 + 1080) = -1080.
TEST(NotchWindowFrame, SitsAtTheTopMiddleOfEachDisplay) {
    // Qt's coordinates of the panel for a display, as the notch window places it.
    const ScreenCoordinates coordinates(QRect(0, 0, 1440, 900));
    const auto panelOn = [&](Rect display) {
        return coordinates.toQt(NotchGeometry::panelFrame(display)).toRect();
    };
    const QRect closed = NotchWindowFrame::covering(closedBody, closedBody, shadow);
    struct Case {
        const char* name;
        Rect display; ///< bottom-left coordinates
        QRect expected;
    };
    const Case cases[] = {
        {"the primary display", {0, 0, 1440, 900}, {579, 0, 282, 64}},
        {"a display to its right, its top lower", {1440, 0, 1280, 800}, {1440 + 499, 100, 282, 64}},
        {"a display above it", {0, 900, 1920, 1080}, {819, -1080, 282, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchWindowFrame::onScreen(panelOn(c.display), closed), c.expected);
    }
}

} // namespace
} // namespace orlet
