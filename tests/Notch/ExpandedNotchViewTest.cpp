// The open notch's header on the offscreen platform, animation time stepped by hand.
#include "Notch/views/ExpandedHeader.h"
#include "NotchScene.h"
#include "Settings/TabListModel.h"
#include "ViewHarness.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

TEST(ExpandedHeaderTest, TabButtonsShareTheBarsHalfOfTheRowBetweenTwentyAndThirty) {
    // In the worked widths, the subtracted 10, 6 or 8 is 2 points for each gap between six, four
    // or five tabs, and the space beside the notch is 166 at 200, 171 at 190 and 136 at 260;
    // results are floored and held between 20 and 30.
    const struct {
        int tabs;
        double notchWidth;
        double width;
    } cases[] = {
        {6, 200, 25},               // floor((166 - 4 - 10) / 6)
        {6, 190, 26},               // the substitute notch: floor((171 - 4 - 10) / 6)
        {1, 200, 30},               // one tab would be 162 wide
        {0, 200, 30},               // none shown: no division by zero
        {6, 400, 20},               // a wide camera leaves little: at least 20
        {3, 200, 30}, {4, 260, 30}, // floor((136 - 4 - 6) / 4) = 31, at most 30
        {5, 260, 24},               // floor((136 - 4 - 8) / 5) = 24.8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandedHeader::tabWidth(c.tabs, c.notchWidth), c.width)
            << c.tabs << " tabs beside " << c.notchWidth;
    }
}

// The whole notch, opened, with the settings' visible tabs.
class ExpandedNotchViewTest : public testing::Test {
protected:
    // The header shows the tabs the settings' tab model lists as visible.
    ExpandedNotchViewTest() { scene_.content.setTabs(scene_.settings.tabModel()); }

    void open() {
        view_.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"), scene_.properties(),
                   QSizeF(648, 224));
        // The model is expanded after the view has loaded, so the view plays its opening.
        scene_.model.expand();
        scene_.clock.advance(1s);
        // The view's animation time is stepped separately from the manual clock, so both are
        // advanced.
        view_.advance(1500ms);
    }
    QQuickItem* named(const char* name) const { return view_.itemNamed(QString::fromUtf8(name)); }
    QString statusTitle() const { return named("statusTitle")->property("text").toString(); }

    test::NotchScene scene_;
    test::ViewHarness view_;
};

TEST_F(ExpandedNotchViewTest, ATabClickedSelectsItAndTheCapsuleAndTitleFollow) {
    open();
    ASSERT_NE(named("tabBar"), nullptr);
    const QRectF first = view_.rectOf(named("tab-Media"));
    const QRectF system = view_.rectOf(named("tab-System"));
    // 190-point substitute notch, six tabs: 26 wide, 2 apart.
    EXPECT_EQ(first.width(), 26);
    EXPECT_EQ(system.left() - first.right(), 2);
    // The capsule starts on the selected first tab, Media.
    EXPECT_EQ(view_.rectOf(named("tabIndicator")), first);
    EXPECT_EQ(statusTitle(), QStringLiteral("Media"));

    view_.click(named("tab-System"));
    // One second lets the capsule's slide and the title change finish.
    view_.advance(1000ms);
    EXPECT_EQ(scene_.model.selectedTab(), NotchTab::system);
    EXPECT_EQ(view_.rectOf(named("tabIndicator")), system);
    EXPECT_EQ(statusTitle(), QStringLiteral("System"));
}

TEST_F(ExpandedNotchViewTest, AVolumeChangeShowsTheLevelRowForAMomentThenTheTitle) {
    open();
    // Level 0.5 with the muted flag, which the row shows as Off.
    scene_.model.show(TransientActivity::level(TransientActivity::LevelKind::volume, 0.5, true));
    view_.advance(300ms);
    EXPECT_GT(named("levelRow")->opacity(), 0.8);
    // The title fades out while the level row is shown.
    EXPECT_LT(named("statusTitle")->opacity(), 0.05);
    EXPECT_TRUE(view_.itemWithText(QStringLiteral("Off"))) << "muted";

    // Advancing the clock ends the transient; the view then needs its own time to fade the title
    // back.
    scene_.clock.advance(1600ms);
    view_.advance(500ms);
    EXPECT_FALSE(named("levelRow")->isVisible());
    // The title returns to 0.55, not to full opacity.
    EXPECT_NEAR(named("statusTitle")->opacity(), 0.55, 0.01);
}

TEST_F(ExpandedNotchViewTest, ANewTabRisesIntoPlaceAsTheOldOneSinksAndGoes) {
    open();
    QQuickItem* media = named("page-Media");
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->isVisible());
    EXPECT_TRUE(view_.itemWithText(QStringLiteral("Media")));

    scene_.model.select(QmlNotch::Tab::System);
    // 60 ms is partway into the page transition.
    view_.advance(60ms);
    QQuickItem* system = named("page-System");
    ASSERT_NE(system, nullptr);
    // Halfway: both shown, each lower the fainter it is.
    EXPECT_GT(media->opacity(), 0.05);
    EXPECT_LT(media->opacity(), 0.95);
    EXPECT_GT(system->opacity(), 0.05);
    EXPECT_LT(system->opacity(), 0.95);
    const auto drop = [this](QQuickItem* page) {
        return view_.rectOf(page).top() - view_.rectOf(named("tabContent")).top();
    };
    // Each page sits up to 6 points lower as it fades: at opacity 0.5 it is 3 points below the
    // content area's top.
    EXPECT_NEAR(drop(media), (1 - media->opacity()) * 6, 0.01);
    EXPECT_NEAR(drop(system), (1 - system->opacity()) * 6, 0.01);
    // The header's title cross-fades too.
    const double oldTitle = named("statusTitle-Media")->opacity();
    const double newTitle = named("statusTitle")->opacity();
    // Both titles stay below the 0.55 that a settled title has.
    EXPECT_GT(oldTitle, 0.02);
    EXPECT_LT(oldTitle, 0.53);
    EXPECT_GT(newTitle, 0.02);
    EXPECT_LT(newTitle, 0.53);

    view_.advance(1500ms);
    EXPECT_FALSE(named("statusTitle-Media")->isVisible());
    EXPECT_EQ(statusTitle(), QStringLiteral("System"));
    EXPECT_FALSE(media->isVisible());
    // Settled, the new page is back at the top and fully opaque.
    EXPECT_EQ(drop(system), 0);
    EXPECT_EQ(system->opacity(), 1);
    // The old tab's view is let go, not kept hidden.
    for (const QQuickItem* child : media->childItems()) {
        EXPECT_STREQ(child->metaObject()->className(), "QQuickRepeater");
    }
    // No visible text reads Media any more, in the page or the header.
    EXPECT_EQ(view_.visibleTexts().count(QStringLiteral("Media")), 0);
}

TEST(ExpandedNotchViewLife, EachOpeningAppearsOnceAndEachClosingGoesOnce) {
    int appeared = 0;
    int disappeared = 0;
    // The environment's two callbacks count open views coming and going.
    NotchContent::Environment environment;
    environment.openNotchAppeared = [&] { ++appeared; };
    environment.openNotchDisappeared = [&] { ++disappeared; };
    test::NotchScene scene(test::NotchScene::laptop, environment);
    scene.content.setTabs(scene.settings.tabModel());
    test::ViewHarness view;
    view.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"), scene.properties(),
              QSizeF(648, 224));
    // Half a second of animation with the notch closed.
    view.advance(500ms);
    EXPECT_EQ(appeared, 0) << "the closed notch makes no open view";

    for (int round = 1; round <= 3; ++round) {
        scene.model.expand();
        view.advance(1500ms);
        EXPECT_EQ(appeared, round);
        EXPECT_EQ(disappeared, round - 1);
        // Switching tabs is no new opening.
        scene.model.select(QmlNotch::Tab::Weather);
        view.advance(800ms);
        EXPECT_EQ(appeared, round);

        // Collapsing removes the open view, so the tab bar is gone after the animation.
        scene.model.collapse();
        view.advance(1500ms);
        EXPECT_EQ(disappeared, round);
        EXPECT_EQ(view.itemNamed(QStringLiteral("tabBar")), nullptr);
    }
}

TEST(ExpandedNotchDrops, AFileDragBringsTheShelfForwardAndOnlyLocalFilesAreHanded) {
    QList<QUrl> handed;
    int drops = 0;
    NotchContent::Environment environment;
    environment.dropFiles = [&](const QList<QUrl>& files) {
        handed = files;
        ++drops;
    };
    test::NotchScene scene(test::NotchScene::laptop, environment);
    scene.model.expand();
    EXPECT_EQ(scene.model.selectedTab(), NotchTab::media);
    // A file drag over an open notch switches it to the shelf tab.
    scene.content.fileDragEntered(&scene.model);
    EXPECT_EQ(scene.model.selectedTab(), NotchTab::shelf);
    // A second enter on the same notch changes nothing.
    scene.content.fileDragEntered(&scene.model);
    EXPECT_EQ(scene.model.selectedTab(), NotchTab::shelf);
    scene.content.fileDragEntered(nullptr);

    // The web address is left out; the two local files keep their order, the space in the name
    // included.
    scene.content.dropFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/a report.pdf")),
                             QUrl(QStringLiteral("https://example.org/page")),
                             QUrl::fromLocalFile(QStringLiteral("/home/u/b.png"))});
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(handed, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a report.pdf")),
                                   QUrl::fromLocalFile(QStringLiteral("/home/u/b.png"))}));
    // A drop with no local files does not call the callback at all.
    scene.content.dropFiles({QUrl(QStringLiteral("https://example.org/page"))});
    EXPECT_EQ(drops, 1) << "nothing for the shelf";
}

TEST(ExpandedNotchTabs, ATabWithoutItsServiceShowsItsTitleInstead) {
    // A default scene supplies no tab services, so each of the six tabs gets the placeholder view.
    test::NotchScene scene;
    for (const auto tab : {QmlNotch::Tab::Media, QmlNotch::Tab::System, QmlNotch::Tab::Shelf,
                           QmlNotch::Tab::Today, QmlNotch::Tab::Weather, QmlNotch::Tab::Activity}) {
        EXPECT_EQ(scene.content.tabView(tab), QStringLiteral("placeholder")) << int(tab);
    }
}

} // namespace
} // namespace orlet
