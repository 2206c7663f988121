// The open notch's header on the offscreen platform, animation time stepped by hand.
#include "Notch/views/ExpandedHeader.h"
#include "NotchScene.h"
#include "Settings/TabListModel.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

TEST(ExpandedHeaderTest, TabButtonsShareTheBarsHalfOfTheRowBetweenTwentyAndThirty) {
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
    ExpandedNotchViewTest() { scene_.content.setTabs(scene_.settings.tabModel()); }

    void open() {
        view_.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"), scene_.properties(),
                   QSizeF(648, 224));
        scene_.model.expand();
        scene_.clock.advance(1s);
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
    EXPECT_EQ(view_.rectOf(named("tabIndicator")), first);
    EXPECT_EQ(statusTitle(), QStringLiteral("Media"));

    view_.click(named("tab-System"));
    view_.advance(1000ms);
    EXPECT_EQ(scene_.model.selectedTab(), NotchTab::system);
    EXPECT_EQ(view_.rectOf(named("tabIndicator")), system);
    EXPECT_EQ(statusTitle(), QStringLiteral("System"));
}

TEST_F(ExpandedNotchViewTest, AVolumeChangeShowsTheLevelRowForAMomentThenTheTitle) {
    open();
    scene_.model.show(TransientActivity::level(TransientActivity::LevelKind::volume, 0.5, true));
    view_.advance(300ms);
    EXPECT_GT(named("levelRow")->opacity(), 0.8);
    EXPECT_LT(named("statusTitle")->opacity(), 0.05);
    EXPECT_TRUE(view_.itemWithText(QStringLiteral("Off"))) << "muted";

    scene_.clock.advance(1600ms);
    view_.advance(500ms);
    EXPECT_FALSE(named("levelRow")->isVisible());
    EXPECT_NEAR(named("statusTitle")->opacity(), 0.55, 0.01);
}

} // namespace
} // namespace orlet
