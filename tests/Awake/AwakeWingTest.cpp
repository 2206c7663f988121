/*
 * Tests the keep-awake views: the steam wisps' geometry and timing, the steam cup view,
 * AwakeWingModel with its trailing view, and the cup button with its model. The fixture builds a
 * KeepAwake on a ManualClock with fake power management, a fake process watcher and an empty list
 * of apps, so the test drives both modes and time. The models observe that KeepAwake. ViewHarness
 * loads the QML components and lets the tests find items, read their properties, grab pixels,
 * click and advance time. Each view test changes the mode through KeepAwake and checks what the
 * view then shows.
 */
#include "Awake/KeepAwake.h"
#include "Awake/views/AwakeButtonModel.h"
#include "Awake/views/AwakeWingModel.h"
#include "Awake/views/SteamWisps.h"
#include "AwakeFakes.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "ViewHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Mode = KeepAwake::Mode;
using test::ViewHarness;

// The steam
// ------------------------------------------------------------------------------------------

TEST(SteamWispsTest, ThreeWispsSitSideBySideAroundTheCentre) {
    // On a 22-wide item the wisps sit 3.5 apart around the centre 11, giving 7.5, 11 and 14.5.
    EXPECT_EQ(SteamWisps::centerX(0, 22), 7.5);
    EXPECT_EQ(SteamWisps::centerX(1, 22), 11);
    EXPECT_EQ(SteamWisps::centerX(2, 22), 14.5);
}

// `pose(index, seconds)` staggers the wisps: the second starts at 0.6 s and the third at 1.2 s.
// Before its start, and exactly at it, a wisp has the default pose.
TEST(SteamWispsTest, EachWispRisesFadingInAndOutOneAfterTheOther) {
    // Unseen before its start: the third starts 1.2 s in.
    EXPECT_EQ(SteamWisps::pose(2, 1.19), SteamWisps::Pose{});
    EXPECT_EQ(SteamWisps::pose(0, 0), SteamWisps::Pose{});

    // Over one rise: always going up, at most 0.9 opaque, gone by its top 5 points up.
    double highest = 0;
    double peak = 0;
    // The 181 steps sample the second wisp from 0.6 s to just under 2.4 s, one full rise.
    for (int step = 0; step <= 180; ++step) {
        const SteamWisps::Pose pose = SteamWisps::pose(1, 0.6 + step / 100.0 * 0.999);
        EXPECT_GE(pose.rise, highest) << step;
        highest = pose.rise;
        peak = std::max(peak, pose.opacity);
    }
    EXPECT_NEAR(peak, 0.9, 0.01);
    EXPECT_NEAR(highest, 5, 0.01);
    EXPECT_NEAR(SteamWisps::pose(1, 0.6 + 1.799).opacity, 0, 0.01);

    // And again every 1.8 s.
    for (double t : {0.3, 0.95, 1.7}) {
        const SteamWisps::Pose first = SteamWisps::pose(0, t);
        const SteamWisps::Pose later = SteamWisps::pose(0, t + 1.8 * 7);
        EXPECT_NEAR(first.rise, later.rise, 1e-9) << t;
        EXPECT_NEAR(first.opacity, later.opacity, 1e-9) << t;
    }
}

// Ink in a rectangle of a grab.
int inkIn(const QImage& image, const QRect& area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ink += qGray(image.pixel(x, y));
        }
    }
    return ink;
}

class SteamCupViewTest : public ::testing::Test {
protected:
    QQuickItem* load(bool animating) {
        return harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("SteamCupView"),
                            {{QStringLiteral("animating"), animating}}, {22, 22});
    }
    // The wisps item is found among the root's children by its class name, and is null if absent.
    QQuickItem* wisps() const {
        for (QQuickItem* child : harness.root()->childItems()) {
            if (child->inherits("orlet::SteamWisps")) {
                return child;
            }
        }
        return nullptr;
    }

    ViewHarness harness;
};

TEST_F(SteamCupViewTest, AnAmberCupNamedKeepAwake) {
    ASSERT_TRUE(load(false));
    QQuickItem* cup = harness.symbol(QStringLiteral("cup.and.saucer.fill"));
    ASSERT_TRUE(cup);
    // Only the RGB part is compared; the alpha is dropped.
    EXPECT_EQ(cup->property("color").value<QColor>().rgb(),
              QColor::fromRgbF(1.0f, 0.72f, 0.3f).rgb());
    // 15 square, at the bottom, centred to the pixel.
    const QRectF frame = harness.rectOf(cup->parentItem());
    // The cup's frame is 15 by 15, sits on the bottom edge of the 22-high view, and is centred
    // within half a pixel of 11.
    EXPECT_EQ(frame.size(), QSizeF(15, 15));
    EXPECT_EQ(frame.bottom(), 22);
    EXPECT_NEAR(frame.center().x(), 11, 0.5);
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(harness.root());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Keep awake");
}

TEST_F(SteamCupViewTest, SteamRisesOnlyWhileAnimatingAndShown) {
    ASSERT_TRUE(load(false));
    // With animating off, a second of time must leave the top 8 rows, above the cup, blank.
    harness.advance(1000ms);
    const QRect steam(0, 0, 22, 8); // above the cup
    EXPECT_EQ(inkIn(harness.grab(), steam), 0) << "still steam is unseen";

    // Turning animating on must start the wisps, and a second later there is ink above the cup.
    harness.root()->setProperty("animating", true);
    ASSERT_TRUE(wisps());
    EXPECT_TRUE(wisps()->property("running").toBool());
    harness.advance(1000ms);
    EXPECT_GT(inkIn(harness.grab(), steam), 0);

    // Hiding the view stops the wisps even though animating is still true.
    harness.root()->setVisible(false);
    EXPECT_FALSE(wisps()->property("running").toBool());
}

// The wing model and the right wing
// ------------------------------------------------------------------------------------------

class AwakeWingTest : public ::testing::Test {
protected:
    ManualClock clock;
    KeepAwake awake{{clock, std::make_shared<test::FakePowerManagement>(),
                     std::make_shared<test::FakeProcessWatcher>(),
                     [] { return std::vector<RunningApp>{}; }}};
    // The model reads KeepAwake's mode and uses the same clock for its countdown.
    AwakeWingModel model{awake, clock};
    ViewHarness harness;
};

TEST_F(AwakeWingTest, TheModelFollowsTheMode) {
    EXPECT_EQ(model.mode(), AwakeWingModel::Mode::None);
    const struct {
        const char* sentence;
        std::function<void()> change;
        AwakeWingModel::Mode mode;
        QString appName;
        QString countdown;
    } cases[] = {
        {"an hour counts down from its end", [&] { awake.start(Mode::until(clock.date() + 1h)); },
         AwakeWingModel::Mode::Until, "", "1:00:00"},
        {"waiting for an application names it",
         [&] { awake.start(Mode::whileRunning(42, QStringLiteral("Firefox"))); },
         AwakeWingModel::Mode::WhileRunning, "Firefox", ""},
        {"until turned off", [&] { awake.start(Mode::indefinite()); },
         AwakeWingModel::Mode::Indefinite, "", ""},
        {"off", [&] { awake.stop(); }, AwakeWingModel::Mode::None, "", ""},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(model.mode(), c.mode) << c.sentence;
        EXPECT_EQ(model.appName(), c.appName) << c.sentence;
        EXPECT_EQ(model.countdown()->text(), c.countdown) << c.sentence;
    }
}

TEST_F(AwakeWingTest, TheRightWingShowsWhatTheModeSays) {
    // As QML keeps colours: eight bits a channel.
    const QRgb amber = QColor::fromRgbF(1.0f, 0.72f, 0.3f).rgb();
    ASSERT_TRUE(harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("AwakeTrailing"),
                             {{QStringLiteral("model"), QVariant::fromValue(&model)}}, {80, 22}));
    EXPECT_TRUE(harness.visibleTexts().isEmpty());
    EXPECT_FALSE(harness.symbol(QStringLiteral("infinity")));
    // When off, the trailing view shows nothing and takes no width.
    EXPECT_EQ(harness.root()->implicitWidth(), 0);

    awake.start(Mode::until(clock.date() + 25min));
    QQuickItem* countdown = harness.itemWithText(QStringLiteral("25:00"));
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->property("color").value<QColor>().rgb(), amber);
    // A little over a minute moves the shown countdown from 25:00 to 24:00.
    clock.advance(60010ms);
    EXPECT_TRUE(harness.itemWithText(QStringLiteral("24:00"))) << "it ticks while shown";

    awake.start(Mode::whileRunning(42, QStringLiteral("A Very Long Application Name Indeed")));
    QQuickItem* name = harness.itemWithText(QStringLiteral("A Very Long Application Name Indeed"));
    ASSERT_TRUE(name);
    // The long name is held to 70 of the 80 points available.
    EXPECT_EQ(name->width(), 70);
    EXPECT_EQ(name->property("color").value<QColor>().rgb(), amber);
    // In the while-running mode the countdown is hidden and stops ticking.
    EXPECT_FALSE(model.countdown()->isTicking()) << "a hidden countdown does not tick";

    awake.start(Mode::indefinite());
    QQuickItem* infinity = harness.symbol(QStringLiteral("infinity"));
    ASSERT_TRUE(infinity);
    EXPECT_EQ(infinity->property("color").value<QColor>().rgb(), amber);
    EXPECT_TRUE(harness.visibleTexts().isEmpty());

    awake.stop();
    EXPECT_FALSE(harness.symbol(QStringLiteral("infinity")));
    EXPECT_EQ(harness.root()->implicitWidth(), 0);
}

// The open notch's cup
// ------------------------------------------------------------------------------------------

TEST_F(AwakeWingTest, TheCupTurnsKeepAwakeOnAndOffAndSaysWhatAClickWillDo) {
    // The button model drives the cup's symbol, colour and help text from `awake`.
    AwakeButtonModel button{awake};
    ASSERT_TRUE(harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("AwakeButton"),
                             {{QStringLiteral("awake"), QVariant::fromValue(&button)}},
                             QSizeF(22, 22)));
    QQuickItem* cup = harness.itemNamed(QStringLiteral("awakeCup"));
    QQuickItem* help = harness.itemNamed(QStringLiteral("awakeHelp"));
    ASSERT_TRUE(cup && help);
    const QRgb amber = QColor::fromRgbF(1.0f, 0.72f, 0.3f).rgb();

    // Each row is checked and then the cup is clicked, so the states run off, then on until turned
    // off, then off again. Off is the outline cup in white at 60% alpha; on is the filled cup in
    // amber.
    const struct {
        bool on;
        const char* symbol;
        QRgb color;
        double alpha;
        const char* help;
    } states[] = {
        {false, "cup.and.saucer", QColor(Qt::white).rgb(), 0.6,
         "Keep awake (right-click for options)"},
        {true, "cup.and.saucer.fill", amber, 1, "Keep awake: Until turned off (click to turn off)"},
        {false, "cup.and.saucer", QColor(Qt::white).rgb(), 0.6,
         "Keep awake (right-click for options)"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.help);
        EXPECT_EQ(awake.isActive(), state.on);
        EXPECT_EQ(cup->property("name").toString(), QString::fromUtf8(state.symbol));
        const QColor color = cup->property("color").value<QColor>();
        EXPECT_EQ(color.rgb(), state.color);
        EXPECT_NEAR(color.alphaF(), state.alpha, 0.01);
        EXPECT_EQ(help->property("text").toString(), QString::fromUtf8(state.help));
        harness.click(cup);
        harness.advance(50ms);
    }

    // A timed mode is named in the help, and a click ends it rather than making it endless.
    awake.start(Mode::until(clock.date() + 1h));
    EXPECT_TRUE(button.help().startsWith(QStringLiteral("Keep awake: Until ")));
    harness.click(cup);
    EXPECT_FALSE(awake.isActive());
}

TEST_F(AwakeWingTest, ARightClickOnTheCupOffersTheKeepAwakeEntriesAndChangesNothing) {
    AwakeButtonModel button{awake};
    std::vector<QStringList> shown;
    // The hook records the menu's outline in place of showing a real popup.
    button.popupMenu = [&shown](const Menu& menu) { shown.push_back(outline(menu)); };
    ASSERT_TRUE(harness.load(QStringLiteral("Orlet.Awake"), QStringLiteral("AwakeButton"),
                             {{QStringLiteral("awake"), QVariant::fromValue(&button)}},
                             QSizeF(22, 22)));
    QQuickItem* cup = harness.itemNamed(QStringLiteral("awakeCup"));
    ASSERT_TRUE(cup);
    awake.start(Mode::indefinite());

    harness.click(cup, Qt::RightButton);
    ASSERT_EQ(shown.size(), 1u);
    // The first four entries are the disabled status line, the turn-off entry, a separator and the
    // first mode.
    EXPECT_EQ(shown.front().mid(0, 4),
              (QStringList{"(disabled) On: Until turned off", "Turn Off Keep Awake", "-",
                           "Keep Awake Until I Turn It Off"}));
    EXPECT_TRUE(awake.isActive()) << "a right click is not a click";
}

} // namespace
} // namespace orlet
