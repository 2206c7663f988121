#include "Activity/views/AgentWingModel.h"
#include "Activity/views/ProgressRingPainter.h"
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

FeaturedActivity featured(ActivityState state, std::optional<double> progress, int others) {
    ActivityItem item;
    item.appID = "org.example.Terminal";
    item.activityID = "a";
    item.state = state;
    item.progress = progress;
    return FeaturedActivity(item, QString(), others);
}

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
        scene.end(c.who, "a");
    }

    // A new accent reaches a wing that shows it.
    scene.start(Scene::terminal, "a", R"("title":"Done")");
    test::PropertyWatch watch(*scene.model);
    scene.appearance->setAccentID(QStringLiteral("green"));
    const auto step = watch.step();
    EXPECT_EQ(step.changed, std::vector<std::string>{"itemColor"});
    EXPECT_TRUE(step.faults.empty());
    EXPECT_EQ(scene.model->itemColor(), QColor(52, 211, 153));
}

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
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> todo{root};
    while (!todo.empty()) {
        QQuickItem* item = todo.back();
        todo.pop_back();
        const QString name =
            QString::fromLatin1(item->metaObject()->className()).remove(QLatin1String("orlet::"));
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

// How many of the animations under `root` run.
int runningAnimations(QObject* root) {
    int running = 0;
    for (QObject* object : root->findChildren<QObject*>()) {
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()) {
            ++running;
        }
    }
    return running;
}

// The wings on screen over the scene's center.
class AgentWings : public testing::Test {
protected:
    void showLeading() {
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
    EXPECT_EQ(shown.pixelColor(10, 12), QColor(0x2f, 0x80, 0xed));
    const QRectF count = view_.rectOf(view_.itemWithText(QStringLiteral("+2")));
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
    EXPECT_TRUE(view_.grab().pixelColor(10, 12) == QColor(Qt::black));
}

TEST_F(AgentWings, TheRightWingShowsWhatTheFeaturedItemDoes) {
    const QColor claude(0xE8845C);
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
            scene_.start(Scene::terminal, "a", c.fields);
        }
        showTrailing();
        EXPECT_EQ(view_.visibleTexts(), c.texts) << c.name;
        const auto pulses = shownOfType(view_.root(), "PulseDot");
        const auto dots = shownOfType(view_.root(), "ThinkingDots");
        const auto rings = shownOfType(view_.root(), "ProgressRingPainter");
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
    const int thinking = runningAnimations(view_.root());
    EXPECT_EQ(thinking, 3);
    scene_.update(Scene::terminal, "a", R"("state":"waiting")");
    view_.settle();
    EXPECT_EQ(runningAnimations(view_.root()), 1); // the pulse alone
    scene_.update(Scene::terminal, "a", R"("state":"running")");
    view_.settle();
    EXPECT_EQ(runningAnimations(view_.root()), thinking);
}

// One indicator alone, animation time from its start.
class Indicator : public testing::Test {
protected:
    QQuickItem* show(const char* type, QSizeF size) {
        QQuickItem* root = view_.load(QStringLiteral("Orlet.Activity"), QString::fromLatin1(type),
                                      {{QStringLiteral("color"), QColor(Qt::white)}}, size);
        return root;
    }

    test::ViewHarness view_;
};

TEST_F(Indicator, ThinkingDotsRiseAndBrightenOneAfterAnother) {
    QQuickItem* root = show("ThinkingDots", QSizeF(22, 10));
    ASSERT_NE(root, nullptr);
    std::vector<QQuickItem*> dots;
    for (QQuickItem* item : root->childItems().front()->childItems()) {
        if (item->inherits("QQuickRectangle")) {
            dots.push_back(item);
        }
    }
    ASSERT_EQ(dots.size(), 3u);
    // Left edge, then steps of half the spare width plus a dot: 8.75.
    for (std::size_t i = 0; i < 3; ++i) {
        const QRectF rest = view_.rectOf(dots[i]);
        EXPECT_DOUBLE_EQ(rest.left(), 8.75 * double(i));
        EXPECT_DOUBLE_EQ(rest.width(), 4.5);
        EXPECT_DOUBLE_EQ(rest.center().y(), 5);
    }
    // Each dot peaks 0.4 s after its start, dot i starting 0.16 i s late, and again 1.2 s on.
    const struct {
        int ms;
        double lift[3];
        double opacity[3];
    } frames[] = {
        {0, {0, 0, 0}, {0.4, 0.4, 0.4}},         {400, {2.5, 1.5, 0.5}, {1, 0.76, 0.52}},
        {560, {1.5, 2.5, 1.5}, {0.76, 1, 0.76}}, {720, {0.5, 1.5, 2.5}, {0.52, 0.76, 1}},
        {1040, {0, 0, 0.5}, {0.4, 0.4, 0.52}},   {1600, {2.5, 1.5, 0.5}, {1, 0.76, 0.52}},
    };
    int now = 0;
    for (const auto& f : frames) {
        view_.advance(std::chrono::milliseconds(f.ms - now));
        now = f.ms;
        for (std::size_t i = 0; i < 3; ++i) {
            const double lift = 5 - view_.rectOf(dots[i]).center().y();
            EXPECT_NEAR(lift, f.lift[i], 0.01) << f.ms << " ms, dot " << i;
            EXPECT_NEAR(dots[i]->opacity(), f.opacity[i], 0.01) << f.ms << " ms, dot " << i;
        }
    }
    root->setVisible(false);
    view_.settle();
    EXPECT_EQ(runningAnimations(root), 0);
}

TEST_F(Indicator, PulseDotSwellsItsRingOutOfTheCoreAndFadesItEvery1300Ms) {
    QQuickItem* root = show("PulseDot", QSizeF(12, 12));
    ASSERT_NE(root, nullptr);
    QQuickItem* ring = root->childItems().front();
    QQuickItem* core = root->childItems().back();
    EXPECT_EQ(view_.rectOf(core), QRectF(3, 3, 6, 6));
    EXPECT_EQ(QSizeF(ring->width(), ring->height()), QSizeF(12, 12));
    EXPECT_EQ(view_.rectOf(ring).center(), QPointF(6, 6));
    EXPECT_EQ(ring->property("color").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.5));
    EXPECT_NEAR(ring->scale(), 0.4, 0.01);
    EXPECT_NEAR(ring->opacity(), 0.9, 0.01);
    // Ease-out: past the middle of its way at the middle of its time.
    view_.advance(656ms);
    EXPECT_GT(ring->scale(), 0.7 + 0.1);
    EXPECT_LT(ring->opacity(), 0.45 - 0.1);
    view_.advance(640ms);
    EXPECT_GT(ring->scale(), 0.99);
    view_.advance(16ms); // the next round
    EXPECT_LT(ring->scale(), 0.45);
    root->setVisible(false);
    view_.settle();
    EXPECT_EQ(runningAnimations(root), 0);
}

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
