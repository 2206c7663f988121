/*
 * Tests for the agent wings: how AgentWingModel turns a featured activity into a face (trailing
 * indicator, texts, colour), the progress ring's sweep, and the timing maths of the thinking dots
 * and the pulse. They also check the QML views, loaded through a ViewHarness over an
 * AgentWingScene. shownOfType and runningAnimations walk the loaded tree to find visible
 * indicators by class name and to count running animations. The AgentWings fixture shows the
 * leading or trailing wing over the scene's center. Indicator loads one indicator alone in white.
 */
#include "Activity/views/AgentWingModel.h"
#include "Activity/views/ProgressRingPainter.h"
#include "Activity/views/PulseDotPainter.h"
#include "Activity/views/ThinkingDotsPainter.h"
#include "AgentWingScene.h"
#include "PropertyWatch.h"
#include "QtTestSupport.h"
#include "ViewHarness.h"

#include <QQuickItem>
#include <cmath>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Trailing = AgentWingModel::Trailing;
using Scene = test::AgentWingScene;

// Builds a featured item of the terminal application with id "a", the given state and progress,
// and `others` other active items.
FeaturedActivity featured(ActivityState state, std::optional<double> progress, int others) {
    ActivityItem item;
    item.appID = "org.example.Terminal";
    item.activityID = "a";
    item.state = state;
    item.progress = progress;
    return FeaturedActivity(item, QString(), others);
}

// The cases trace the order of choice. Waiting wins even with progress. Running with any progress,
// even 0, shows the ring and "N%", so 0.42 reads "42%". Running without progress shows the dots.
// "+N" appears only for N above 0.
TEST(AgentWingFace, TheRightWingShowsWaitingFirstThenThinkingWithoutProgressElseTheRing) {
    const QColor colour(0xE8845C);
    const struct {
        const char* name;
        FeaturedActivity featured;
        Trailing trailing;
        const char* others;
        const char* percent;
    } cases[] = {
        {"nothing featured", FeaturedActivity(), Trailing::Empty, "", ""},
        {"running alone", featured(ActivityState::running, std::nullopt, 0), Trailing::Thinking, "",
         ""},
        {"running at 42 % beside two", featured(ActivityState::running, 0.42, 2),
         Trailing::Progress, "+2", "42%"},
        {"running at 0 %", featured(ActivityState::running, 0, 1), Trailing::Progress, "+1", "0%"},
        {"done at 100 %", featured(ActivityState::running, 1, 0), Trailing::Progress, "", "100%"},
        {"waiting with progress", featured(ActivityState::waiting, 0.42, 0), Trailing::NeedsYou, "",
         "42%"},
        {"waiting without progress", featured(ActivityState::waiting, std::nullopt, 3),
         Trailing::NeedsYou, "+3", ""},
    };
    for (const auto& c : cases) {
        const auto face = AgentWingModel::faceOf(c.featured, true, colour);
        EXPECT_EQ(face.present, c.featured.isPresent()) << c.name;
        EXPECT_EQ(face.trailing, c.trailing) << c.name;
        EXPECT_EQ(face.othersText, QString::fromUtf8(c.others)) << c.name;
        EXPECT_EQ(face.percentText, QString::fromUtf8(c.percent)) << c.name;
        EXPECT_EQ(face.iconID, c.featured.appID()) << c.name;
        EXPECT_EQ(face.itemColor, colour) << c.name;
    }
}

// The colour comes from the title: "Claude Code" and "Running tests" each have their own.
// "Working" takes Codex's colour by the application's name. "Done" matches nothing and falls back
// to the pink accent, as does any title with app colours off.
TEST(AgentWingFace, TheItemColourIsTheApplicationsWhileAppColorsAreOnElseTheAccent) {
    Scene scene;
    scene.appearance->setAccentID(QStringLiteral("pink"));
    const QColor pink(244, 114, 182);
    const ClientIdentity codex{"org.example.Codex", "Codex", std::nullopt};
    const struct {
        bool appColors;
        ClientIdentity who;
        const char* title;
        QColor colour;
    } cases[] = {
        {true, Scene::terminal, "Claude Code", QColor(0xE8845C)},
        {true, Scene::terminal, "Running tests", QColor(0x2DD4BF)},
        {true, codex, "Working", QColor(0x34D399)}, // by the application's name
        {true, Scene::terminal, "Done", pink},
        {false, Scene::terminal, "Claude Code", pink},
    };
    for (const auto& c : cases) {
        scene.appearance->setAppColors(c.appColors);
        scene.start(c.who, "a", std::string(R"("title":")") + c.title + "\"");
        EXPECT_EQ(scene.model->itemColor(), c.colour) << c.title;
        // Ending the activity between cases makes each case's start a fresh activity.
        scene.end(c.who, "a");
    }

    // A new accent reaches a wing that shows it.
    scene.start(Scene::terminal, "a", R"("title":"Done")");
    // The watch starts after the start message, so only the accent change is observed; exactly one
    // property change is expected.
    test::PropertyWatch watch(*scene.model);
    scene.appearance->setAccentID(QStringLiteral("green"));
    const auto step = watch.step();
    EXPECT_EQ(step.changed, std::vector<std::string>{"itemColor"});
    EXPECT_TRUE(step.faults.empty());
    EXPECT_EQ(scene.model->itemColor(), QColor(52, 211, 153));
}

// The sweep is in Qt's sixteenths of a degree, negative for clockwise. A full turn is -360 × 16 =
// -5760, and 0.42 gives -2419.2, kept as -2419. Values above 1 clamp to 1; values below 0 and NaN
// give 0.
TEST(ProgressRingSweep, TheArcRunsClockwiseFromTheTopForTheClampedProgress) {
    const struct {
        double progress;
        int sweep;
    } cases[] = {{0, 0},       {0.25, -1440}, {0.42, -2419},    {1, -5760},
                 {1.3, -5760}, {-0.2, 0},     {std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressRingPainter::sweepFor(c.progress), c.sweep) << c.progress;
    }
}

// Shown items whose QML type is `type` ("ThinkingDots").
std::vector<QQuickItem*> shownOfType(QQuickItem* root, const char* type) {
    // Depth-first walk with an explicit stack. The root itself is included and checked.
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> todo{root};
    while (!todo.empty()) {
        QQuickItem* item = todo.back();
        todo.pop_back();
        const QString name =
            QString::fromLatin1(item->metaObject()->className()).remove(QLatin1String("orlet::"));
        // A type defined in QML gets a generated class name that begins with the type name
        // followed by "_QML", hence the prefix match beside the exact one.
        if (test::isShown(item) && (name == QLatin1String(type) ||
                                    name.startsWith(QLatin1String(type) + QLatin1String("_QML")))) {
            found.push_back(item);
        }
        for (QQuickItem* child : item->childItems()) {
            todo.push_back(child);
        }
    }
    return found;
}

// How many of the animations under `root` run: QML's and the drawn items moving on their own.
int runningAnimations(QObject* root) {
    int running = 0;
    // findChildren searches QObject children recursively; the root itself is not counted.
    for (QObject* object : root->findChildren<QObject*>()) {
        const bool animation = object->inherits("QQuickAbstractAnimation") ||
                               object->inherits("orlet::AnimatedPaintedItem");
        // An object without a "running" property gives an invalid variant, which reads as false.
        if (animation && object->property("running").toBool()) {
            ++running;
        }
    }
    return running;
}

// The wings on screen over the scene's center.
class AgentWings : public testing::Test {
protected:
    void showLeading() {
        // The leading wing loads application icons through the "app" image source, so the source
        // is registered before loading.
        view_.engine().images().addSource(QStringLiteral("app"), scene_.icons.source());
        view_.load(QStringLiteral("Orlet.Activity"), QStringLiteral("AgentLeading"),
                   scene_.properties(), QSizeF(60, 24));
    }
    void showTrailing() {
        view_.load(QStringLiteral("Orlet.Activity"), QStringLiteral("AgentTrailing"),
                   scene_.properties(), QSizeF(90, 24));
    }

    Scene scene_;
    test::ViewHarness view_;
};

// Three starts one second apart make the editor the most recently updated, so it is featured; the
// other two give "+2".
TEST_F(AgentWings, ThreeActiveAgentsShowTheFeaturedIconAndPlusTwo) {
    scene_.start(Scene::terminal, "a");
    scene_.clock.advance(1s);
    scene_.start(Scene::bare, "b");
    scene_.clock.advance(1s);
    scene_.start(Scene::editor, "c"); // updated last: featured
    showLeading();

    EXPECT_EQ(view_.visibleTexts(), QStringList{QStringLiteral("+2")});
    EXPECT_EQ(view_.symbol(QStringLiteral("app.dashed")), nullptr);
    // The editor's theme icon, 20 points, at the leading edge, then 4 points to the count.
    const QImage shown = view_.grab();
    // Pixel (10, 12) is the middle of the 20-point icon at the leading edge, where the editor's
    // theme colour shows.
    EXPECT_EQ(shown.pixelColor(10, 12), QColor(0x2f, 0x80, 0xed));
    const QRectF count = view_.rectOf(view_.itemWithText(QStringLiteral("+2")));
    // Icon width 20 plus the 4-point gap puts the count at 24.
    EXPECT_DOUBLE_EQ(count.left(), 24);
    EXPECT_NEAR(count.center().y(), 12, 0.5); // centred on whole pixels

    // Alone, an application without an icon: the outline and no count.
    scene_.end(Scene::editor, "c");
    scene_.end(Scene::terminal, "a");
    view_.settle();
    EXPECT_TRUE(view_.visibleTexts().isEmpty());
    EXPECT_NE(view_.symbol(QStringLiteral("app.dashed")), nullptr);

    scene_.end(Scene::bare, "b");
    view_.settle();
    EXPECT_EQ(view_.symbol(QStringLiteral("app.dashed")), nullptr);
    // With nothing active, the icon pixel is plain black.
    EXPECT_TRUE(view_.grab().pixelColor(10, 12) == QColor(Qt::black));
}

TEST_F(AgentWings, TheRightWingShowsWhatTheFeaturedItemDoes) {
    const QColor claude(0xE8845C);
    // Waiting is drawn in this amber, not in the application's colour.
    const QColor amber = QColor::fromRgbF(1.0f, 0.72f, 0.3f);
    const struct {
        const char* name;
        const char* fields; ///< of the start message; nullptr: nothing active
        bool needsYou;
        bool dots;
        bool ring;
        QStringList texts;
    } cases[] = {
        {"waiting with progress",
         R"("title":"Claude Code","state":"waiting","progress":0.42)",
         true,
         false,
         false,
         {QStringLiteral("Needs you")}},
        {"running without progress", R"("title":"Claude Code")", false, true, false, {}},
        {"running with progress",
         R"("title":"Claude Code","progress":0.42)",
         false,
         false,
         true,
         {QStringLiteral("42%")}},
        {"nothing active", nullptr, false, false, false, {}},
    };
    for (const auto& c : cases) {
        if (c.fields != nullptr) {
            // The nothing-active case starts no activity. The previous case ended its own, so the
            // center is empty.
            scene_.start(Scene::terminal, "a", c.fields);
        }
        showTrailing();
        EXPECT_EQ(view_.visibleTexts(), c.texts) << c.name;
        const auto pulses = shownOfType(view_.root(), "PulseDot");
        const auto dots = shownOfType(view_.root(), "ThinkingDots");
        const auto rings = shownOfType(view_.root(), "ProgressRingPainter");
        // ASSERT stops the case on a wrong count, before the [0] accesses below.
        ASSERT_EQ(pulses.size(), c.needsYou ? 1u : 0u) << c.name;
        ASSERT_EQ(dots.size(), c.dots ? 1u : 0u) << c.name;
        ASSERT_EQ(rings.size(), c.ring ? 1u : 0u) << c.name;
        if (c.needsYou) {
            EXPECT_EQ(pulses[0]->property("color").value<QColor>().rgb(), amber.rgb());
            EXPECT_EQ(view_.itemWithText(QStringLiteral("Needs you"))
                          ->property("color")
                          .value<QColor>()
                          .rgb(),
                      amber.rgb());
            // Against the trailing edge.
            EXPECT_DOUBLE_EQ(view_.rectOf(view_.itemWithText(QStringLiteral("Needs you"))).right(),
                             90);
        }
        if (c.dots) {
            EXPECT_EQ(dots[0]->property("color").value<QColor>(), claude);
            // x 68 is 90 minus the dots' width of 22, so the dots sit against the trailing edge; y
            // 7 centres height 10 in 24.
            EXPECT_EQ(view_.rectOf(dots[0]), QRectF(68, 7, 22, 10));
        }
        if (c.ring) {
            EXPECT_EQ(rings[0]->property("color").value<QColor>(), claude);
            EXPECT_DOUBLE_EQ(rings[0]->property("progress").toDouble(), 0.42);
        }
        // Only what shows animates.
        EXPECT_EQ(runningAnimations(view_.root()) > 0, c.needsYou || c.dots) << c.name;
        if (c.fields != nullptr) {
            scene_.end(Scene::terminal, "a");
        }
    }
}

TEST_F(AgentWings, AWaitingItemStopsTheDotsAndAnAnsweredOneStartsThemAgain) {
    scene_.start(Scene::terminal, "a");
    showTrailing();
    // Returns the running animations under the single shown item of `type`, or -1 if there is not
    // exactly one.
    const auto only = [this](const char* type) {
        const auto found = shownOfType(view_.root(), type);
        return found.size() == 1 ? runningAnimations(found.front()) : -1;
    };
    EXPECT_EQ(only("ThinkingDots"), 1);
    EXPECT_EQ(runningAnimations(view_.root()), 1);
    scene_.update(Scene::terminal, "a", R"("state":"waiting")");
    view_.settle();
    EXPECT_EQ(only("PulseDot"), 1);
    // The total stays 1 with the pulse running, so the dots stopped when hidden.
    EXPECT_EQ(runningAnimations(view_.root()), 1); // the hidden dots stopped
    scene_.update(Scene::terminal, "a", R"("state":"running")");
    view_.settle();
    EXPECT_EQ(only("ThinkingDots"), 1);
    EXPECT_EQ(runningAnimations(view_.root()), 1);
    // Shown but covered: the owner stops them.
    view_.root()->setProperty("animating", false);
    view_.settle();
    EXPECT_EQ(runningAnimations(view_.root()), 0);
}

// One indicator alone, animation time from its start.
class Indicator : public testing::Test {
protected:
    // The root may be null if loading fails, which is why the tests assert on it.
    QQuickItem* show(const char* type, QSizeF size) {
        QQuickItem* root = view_.load(QStringLiteral("Orlet.Activity"), QString::fromLatin1(type),
                                      {{QStringLiteral("color"), QColor(Qt::white)}}, size);
        return root;
    }

    test::ViewHarness view_;
};

// Lift rises linearly to 2.5 at 400 ms and falls back by 800 ms, and opacity goes 0.4 + 0.6 ×
// fraction. At 100 ms dot 0 has 0.625 and 0.55. At 400 ms dot 1, 240 ms into its rise, has 1.5. At
// 1040 ms dot 2, 320 ms past its peak, has 0.5. The 1600 ms frame repeats 400 ms.
TEST(ThinkingDotsMotion, EachDotRisesAndBrightensInTurnAndEveryDrawnFrameIsAThirtiethOfASecond) {
    // Left edge, then steps of half the spare width plus a dot; each dot peaks 0.4 s after its
    // start, dot i starting 0.16 i s late, and again 1.2 s on.
    const struct {
        double ms;
        double lift[3];
        double opacity[3];
    } frames[] = {
        {0, {0, 0, 0}, {0.4, 0.4, 0.4}},          {100, {0.625, 0, 0}, {0.55, 0.4, 0.4}},
        {400, {2.5, 1.5, 0.5}, {1, 0.76, 0.52}},  {560, {1.5, 2.5, 1.5}, {0.76, 1, 0.76}},
        {720, {0.5, 1.5, 2.5}, {0.52, 0.76, 1}},  {1040, {0, 0, 0.5}, {0.4, 0.4, 0.52}},
        {1600, {2.5, 1.5, 0.5}, {1, 0.76, 0.52}},
    };
    for (const auto& f : frames) {
        for (int i = 0; i < 3; ++i) {
            const auto dot = ThinkingDotsPainter::dot(i, f.ms, 22);
            EXPECT_DOUBLE_EQ(dot.x, 8.75 * i);
            EXPECT_NEAR(dot.lift, f.lift[i], 1e-9) << f.ms << " ms, dot " << i;
            EXPECT_NEAR(dot.opacity, f.opacity[i], 1e-9) << f.ms << " ms, dot " << i;
        }
    }
    // Drawn at the last whole thirtieth of a second: 40 ms shows the frame of 33.3 ms.
    const auto drawn = ThinkingDotsPainter::dots(40, 22);
    EXPECT_EQ(drawn[0], ThinkingDotsPainter::dot(0, 1000.0 / 30, 22));
    EXPECT_EQ(ThinkingDotsPainter::dots(66, 22), drawn);
    EXPECT_NE(ThinkingDotsPainter::dots(67, 22), drawn);
}

TEST_F(Indicator, ThinkingDotsRunOnAnimationTimeWhileShown) {
    QQuickItem* root = show("ThinkingDots", QSizeF(22, 10));
    ASSERT_NE(root, nullptr);
    QQuickItem* painter = shownOfType(root, "ThinkingDotsPainter").at(0);
    // The top row a dot reaches in the columns of dot `i`.
    const auto top = [this](int i) {
        const QImage shown = view_.grab();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = int(8.75 * i); x < int(8.75 * i) + 4; ++x) {
                // Lightness above 40 separates a white dot from the dark background.
                if (shown.pixelColor(x, y).lightness() > 40) {
                    return y;
                }
            }
        }
        return -1;
    };
    EXPECT_EQ(top(0), top(2));
    view_.advance(400ms);
    EXPECT_NEAR(painter->property("time").toDouble(), 400, 0.5);
    // Dot 2's lift at 400 ms is only 0.5, so the two tops differ by 2 rows.
    EXPECT_EQ(top(0), top(2) - 2); // 2.5 higher
    view_.advance(1200ms);
    // 400 + 1200 ms is one full cycle on, so the painter's time wraps back to 400.
    EXPECT_NEAR(painter->property("time").toDouble(), 400, 0.5); // round again
    root->setVisible(false);
    view_.settle();
    // Hiding the root must stop every animation under it.
    EXPECT_EQ(runningAnimations(root), 0);
}

// Scale grows from 0.4 to 1 while opacity falls from 0.9 to 0 over 1300 ms, then both restart. At
// 40 ms the drawn ring is the one of the 33.3 ms frame.
TEST(PulseMotion, TheRingSwellsAndFadesEasingOutEvery1300MsDrawnAtThirtiethsOfASecond) {
    // Core Animation's ease-out: a cubic Bézier through (0.58, 1).
    const struct {
        double ms;
        double scale;
        double opacity;
    } moments[] = {
        {0, 0.4, 0.9},         {325, 0.6269, 0.5597}, {650, 0.8108, 0.2838},
        {975, 0.9439, 0.0841}, {1299.9, 1, 0},        {1300, 0.4, 0.9},
    };
    for (const auto& m : moments) {
        const auto ring = PulseDotPainter::ring(m.ms);
        EXPECT_NEAR(ring.scale, m.scale, 1e-3) << m.ms;
        EXPECT_NEAR(ring.opacity, m.opacity, 1e-3) << m.ms;
    }
    EXPECT_EQ(PulseDotPainter::drawnRing(40), PulseDotPainter::ring(1000.0 / 30));
}

TEST_F(Indicator, PulseDotDrawsItsCoreAndItsRingOnAnimationTimeWhileShown) {
    QQuickItem* root = show("PulseDot", QSizeF(12, 12));
    ASSERT_NE(root, nullptr);
    QQuickItem* painter = shownOfType(root, "PulseDotPainter").at(0);
    EXPECT_EQ(view_.rectOf(painter), QRectF(0, 0, 12, 12));
    // The core is solid; the ring, small and bright at first, lies beyond it by the middle.
    const auto lightness = [this](int x) { return view_.grab().pixelColor(x, 6).lightness(); };
    // At first the centre pixel is the solid core, while x 1, near the edge, is still dark because
    // the ring is small.
    EXPECT_EQ(lightness(6), 255);
    EXPECT_LT(lightness(1), 10);
    view_.advance(656ms);
    EXPECT_NEAR(painter->property("time").toDouble(), 656, 0.5);
    // Near 650 ms the ring's scale is about 0.81 and its opacity about 0.28, so it reaches x 1
    // only faintly.
    EXPECT_GT(lightness(1), 10);
    EXPECT_LT(lightness(1), 128);
    // One 1300 ms period on, the painter's time wraps back to 656.
    view_.advance(1300ms);
    EXPECT_NEAR(painter->property("time").toDouble(), 656, 0.5); // round again
    root->setVisible(false);
    view_.settle();
    EXPECT_EQ(runningAnimations(root), 0);
}

// With progress 0.25, only the quarter from the top going clockwise is red; the rest of the circle
// is grey track with equal red and green, and the centre stays empty.
TEST_F(Indicator, AProgressRingDrawsItsArcClockwiseFromTheTopOverAFaintTrack) {
    QQuickItem* root =
        view_.load(QStringLiteral("Orlet.Activity"), QStringLiteral("ProgressRing"),
                   {{QStringLiteral("color"), QColor(Qt::red)}, {QStringLiteral("progress"), 0.25}},
                   QSizeF(13, 13));
    ASSERT_NE(root, nullptr);
    const QImage shown = view_.grab();
    // On the circle of radius 6.5: the top right quarter is the arc, the rest the track.
    const auto at = [&](double degrees) {
        const double radians = degrees * M_PI / 180;
        // Angles run clockwise from the top: x follows the sine, and y subtracts the cosine
        // because image rows grow downward. 45° lands on pixel (11, 1).
        return shown.pixelColor(int(6.5 + 6.5 * std::sin(radians)),
                                int(6.5 - 6.5 * std::cos(radians)));
    };
    EXPECT_GT(at(45).red(), 200);
    EXPECT_LT(at(45).green(), 60);
    for (double degrees : {135.0, 225.0, 315.0}) {
        const QColor track = at(degrees);
        EXPECT_NEAR(track.red(), 51, 20) << degrees;
        EXPECT_EQ(track.red(), track.green()) << degrees;
    }
    EXPECT_EQ(shown.pixelColor(6, 6), QColor(Qt::black));
}

} // namespace
} // namespace orlet
