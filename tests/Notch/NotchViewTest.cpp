/*
 * Drives the notch view through a harness on a virtual clock and checks its pixels, content slots
 * and taps. Each test that draws calls show() first, which loads NotchView with the scene's
 * properties into a 648 x 224 window and then settles it. `scene_` holds the model the tests
 * change, and `view_` renders it. After each model change the tests either settle or advance the
 * harness by a set time, so that animations stop at a known point before anything is read. The
 * last test builds two panels on one NotchContent and checks that each settings request reaches
 * the environment's callback once.
 */
#include "Notch/views/NotchBackground.h"
#include "Notch/views/NotchContentSlots.h"
#include "Notch/views/NotchPanel.h"
#include "NotchScene.h"
#include "ViewHarness.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Level = TransientActivity::LevelKind;

// The notch view on the offscreen platform: the panel's 648 x 224 with the body at the top.
class NotchViewTest : public testing::Test {
protected:
    void show() {
        // Grey behind the panel, so the clear parts of the window show as grey.
        view_.setBackground(grey);
        // Loads the NotchView type from the Orlet.Notch module with the scene's properties.
        // settle() then runs the harness clock, so the opening animations have ended before any
        // pixel or slot is read.
        view_.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"), scene_.properties(),
                   QSizeF(648, 224));
        settle();
    }
    // Two seconds of harness time. The tests treat this as enough for their transitions to finish,
    // for example the 0.18 s cross-fade below.
    void settle() { view_.advance(2000ms); }
    // The slot list belongs to the scene, not to the loaded view; tests read its row count and
    // keys from here.
    NotchContentSlots* contentSlots() { return &scene_.contentSlots; }
    // Finds the background by its objectName under the loaded root. The tap test asserts the
    // result is not null before using it.
    NotchBackground* background() const {
        return view_.root()->findChild<NotchBackground*>(QStringLiteral("background"));
    }

    // Pixels are compared with this colour's exact rgba, so any part of the panel left transparent
    // reads back as this grey.
    static inline const QColor grey{128, 128, 128};
    test::NotchScene scene_;
    test::ViewHarness view_;
};

TEST_F(NotchViewTest, TheClosedNotchWithNothingIsTheBlackBodyWithSixPointEars) {
    show();
    const QImage image = view_.grab().convertToFormat(QImage::Format_ARGB32);
    // The 190-point notch of a display without one: 12 points wider with its ears, centred.
    const int left = (648 - 202) / 2;
    // `clear` requires exactly the backdrop grey. `dark` only checks for red below 64, which is
    // loose enough to catch a shadow. `isBlack` requires opaque pure black.
    const auto clear = [&](int x, int y) { return image.pixel(x, y) == grey.rgba(); };
    const auto dark = [&](int x, int y) { return qRed(image.pixel(x, y)) < 64; };
    const auto isBlack = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qAlpha(p) == 255 && qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
    };
    // Column 324 is the window's centre, and row 12 is the middle of the 24-point body.
    EXPECT_TRUE(isBlack(324, 12));
    // left + 7 is just past the 6-point ear, inside the body, so it must be solid.
    EXPECT_TRUE(isBlack(left + 7, 10));
    // The pixel at left + 5 on row 0 is black because the ear reaches out along the top edge.
    EXPECT_TRUE(isBlack(left + 5, 0));
    // The ears curve in: under the outer top corner is clear, the side below the ear is black.
    EXPECT_TRUE(clear(left + 1, 4));
    EXPECT_TRUE(isBlack(left + 6, 8));
    // left - 2 lies outside the ears altogether.
    EXPECT_TRUE(clear(left - 2, 2));
    // Rounded at the bottom, clear beneath, and no shadow for a closed notch.
    EXPECT_FALSE(dark(left + 6, 23));
    EXPECT_TRUE(isBlack(left + 18, 23));
    // Rows 25 and 40 under the body must stay grey, which rules out a drop shadow.
    EXPECT_TRUE(clear(324, 25));
    EXPECT_TRUE(clear(324, 40));
    // A closed notch with no activity has no content slot.
    EXPECT_EQ(contentSlots()->rowCount(), 0);
}

// A pop-up of the same kind keeps its slot item at full opacity. A pop-up of a different kind
// marks the old row as leaving and lists it beside the new row until the fade ends.
TEST_F(NotchViewTest, APopUpOfTheSameKindChangesInPlaceAndANewKindCrossFades) {
    show();
    scene_.model.show(TransientActivity::level(Level::volume, 0.3, false));
    settle();
    ASSERT_EQ(contentSlots()->keys(), QStringList{QStringLiteral("transient-level-volume")});
    QQuickItem* shown = view_.itemNamed("slot-transient-level-volume");
    ASSERT_NE(shown, nullptr);

    scene_.model.show(TransientActivity::level(Level::volume, 0.6, false));
    // This is a single 16 ms frame. The unchanged item pointer and full opacity show that no
    // cross-fade started.
    view_.advance(16ms);
    EXPECT_EQ(contentSlots()->keys(), QStringList{QStringLiteral("transient-level-volume")});
    // The pointer is the same, so the item was updated in place rather than replaced.
    EXPECT_EQ(view_.itemNamed("slot-transient-level-volume"), shown);
    EXPECT_DOUBLE_EQ(shown->opacity(), 1.0);

    scene_.model.show(TransientActivity::level(Level::brightness, 0.5, false));
    // 96 ms is about half of the 0.18 s fade, so both opacities should lie between 0.2 and 0.8.
    view_.advance(96ms);
    // Half way through the 0.18 s cross-fade the old pop-up leaves while the new one comes in.
    EXPECT_EQ(contentSlots()->keys(),
              (QStringList{QStringLiteral("transient-level-volume (leaving)"),
                           QStringLiteral("transient-level-brightness")}));
    QQuickItem* incoming = view_.itemNamed("slot-transient-level-brightness");
    ASSERT_NE(incoming, nullptr);
    EXPECT_GT(shown->opacity(), 0.2);
    EXPECT_LT(shown->opacity(), 0.8);
    EXPECT_GT(incoming->opacity(), 0.2);
    EXPECT_LT(incoming->opacity(), 0.8);
    // Once settled, the leaving row has been removed and the incoming item is fully opaque.
    settle();
    EXPECT_EQ(contentSlots()->keys(), QStringList{QStringLiteral("transient-level-brightness")});
    EXPECT_DOUBLE_EQ(incoming->opacity(), 1.0);
}

TEST_F(NotchViewTest, ALeavingPopUpKeepsWhatItShowedWhileItFades) {
    // The slot list is built directly on the model with no view, so only the test calls faded().
    NotchContentSlots list(&scene_.model);
    scene_.model.show(TransientActivity::level(Level::volume, 0.3, false));
    // Reads the pop-up view model stored at a row under TransientRole.
    const auto popup = [&](int row) {
        return list.data(list.index(row), NotchContentSlots::TransientRole)
            .value<TransientViewModel*>();
    };
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(popup(0)->text(), QStringLiteral("30%"));
    scene_.model.show(TransientActivity::alert(QStringLiteral("exclamationmark.triangle.fill"),
                                               QStringLiteral("Memory pressure high"),
                                               TransientActivity::Severity::critical));
    // The alert adds a row instead of replacing the old one, and the old row still shows its own
    // 30%.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(popup(0)->text(), QStringLiteral("30%"));
    EXPECT_EQ(popup(1)->text(), QStringLiteral("Memory pressure high"));
    // Faded: gone; a fade that is not leaving is ignored.
    list.faded(QStringLiteral("transient-level-volume"));
    // The first call removed the leaving volume row, so row 0 is now the alert. The alert is not
    // leaving, so this call must leave the count at one.
    list.faded(list.data(list.index(0), NotchContentSlots::KeyRole).toString());
    EXPECT_EQ(list.rowCount(), 1);
}

// Collects QML engine warnings through a chain of transitions. Any warning fails the test, such as
// one from a binding that reads a model already gone.
TEST_F(NotchViewTest, ContentThatFadedOutLeavesWithoutTouchingItsGoneModels) {
    QStringList warnings;
    // Connected before show(), so warnings raised while loading are caught as well.
    QObject::connect(&view_.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) {
            warnings << error.toString();
        }
    });
    show();
    // The wings give way to a pop-up, which gives way to another kind, which ends.
    scene_.model.setLiveActivity(LiveActivity::cpu);
    settle();
    scene_.model.show(TransientActivity::level(Level::volume, 0.3, false));
    settle();
    scene_.model.show(TransientActivity::level(Level::brightness, 0.5, false));
    settle();
    scene_.model.setLiveActivity(std::nullopt);
    // Moves the scene clock forward 10 s so the pop-up ends; settle() then lets its fade finish.
    scene_.clock.advance(10s);
    settle();
    // On failure, the remaining keys are printed to show which slot stayed.
    EXPECT_EQ(contentSlots()->rowCount(), 0) << contentSlots()->keys().join(u',').toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Checks keyFor on the model alone. Each step acts on the state left by the steps before it.
TEST_F(NotchViewTest, SlotsFollowThePhaseThePopUpAndTheWings) {
    struct Step {
        const char* name;
        std::function<void(NotchViewModel&)> act;
        QString key;
    };
    const Step steps[] = {
        {"nothing", [](NotchViewModel&) {}, QString()},
        {"wings", [](NotchViewModel& m) { m.setLiveActivity(LiveActivity::timer); },
         QStringLiteral("live")},
        {"other wings, same slot", [](NotchViewModel& m) { m.setLiveActivity(LiveActivity::cpu); },
         QStringLiteral("live")},
        {"charging pops up",
         [](NotchViewModel& m) { m.show(TransientActivity::charging(0.5, std::nullopt)); },
         QStringLiteral("transient-charging")},
        {"open", [](NotchViewModel& m) { m.expand(); }, QStringLiteral("expanded")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The steps build on each other. The charging key replaces live while the wings are still
        // set, and "expanded" is returned even with both earlier states in place.
        step.act(scene_.model);
        EXPECT_EQ(NotchContentSlots::keyFor(scene_.model), step.key);
    }
}

TEST_F(NotchViewTest, TheWingsShowTheLiveActivityBesideTheCamera) {
    show();
    scene_.model.setLiveActivity(LiveActivity::demo);
    settle();
    QQuickItem* sparkles = view_.symbol(QStringLiteral("sparkles"));
    ASSERT_NE(sparkles, nullptr);
    // 12 points in from the body's leading edge, left of the 190-point camera.
    const QRectF body(324 - scene_.model.bodyWidth() / 2, 0, scene_.model.bodyWidth(), 24);
    const QRectF symbol = view_.rectOf(sparkles);
    EXPECT_NEAR(symbol.left(), body.left() + 12, 1.0);
    // 324 - 95 is the camera's left edge: half of 190 in from the centre.
    EXPECT_LT(symbol.right(), 324 - 95);
    scene_.model.setLiveActivity(LiveActivity::cpu);
    settle();
    EXPECT_NE(view_.symbol(QStringLiteral("cpu")), nullptr);
    // After settling, only the new activity's symbol can be found.
    EXPECT_EQ(view_.symbol(QStringLiteral("sparkles")), nullptr);
}

TEST_F(NotchViewTest, ATapOnTheBodyOpensTheNotchAndBesideItDoesNothing) {
    show();
    QQuickItem* bg = background();
    ASSERT_NE(bg, nullptr);
    // In the ear's clear corner the outline does not take the tap.
    const QPointF body = bg->mapFromItem(view_.root(), QPointF(324, 12));
    // This is the same ear corner the pixel test found clear: left + 1 on row 4.
    const QPointF ear = bg->mapFromItem(view_.root(), QPointF((648 - 202) / 2 + 1, 4));
    EXPECT_TRUE(bg->contains(body));
    EXPECT_FALSE(bg->contains(ear));
    // The click is sent to the item named frame, and expanding the model is the expected result.
    view_.click(view_.root()->findChild<QQuickItem*>(QStringLiteral("frame")));
    EXPECT_TRUE(scene_.model.isExpanded());
}

// Two panels share one content object, and only the panel of the model the environment calls
// primary forwards settings. As a result, each request is counted once.
TEST(NotchPanels, OneSettingsRequestOpensOneWindowFromThePrimaryDisplaysPanel) {
    // Turns off the Qt platform plugin's logging categories for this test.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    test::NotchScene primary;
    test::NotchScene secondary;
    int opened = 0;
    NotchContent::Environment environment;
    // The primary display is identified by comparing model addresses.
    environment.isPrimary = [&](const NotchViewModel& model) { return &model == &primary.model; };
    environment.openSettings = [&] { ++opened; };
    NotchContent content(environment);
    ViewEngine engine;
    // The secondary panel is built before the primary one, so a count of one does not simply come
    // from the first panel built.
    NotchPanel first(secondary.model, nullptr, engine, &content);
    NotchPanel second(primary.model, nullptr, engine, &content);
    content.requestSettings();
    EXPECT_EQ(opened, 1);
    content.requestSettings();
    EXPECT_EQ(opened, 2);
}

} // namespace
} // namespace orlet
