#include "Notch/views/NotchPanel.h"

#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Notch/NotchViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Settings/AppSettings.h"
#include "Style/views/ViewEngine.h"
#include "TemporaryDirectory.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

const NotchGeometry laptop{{0, 0, 1440, 900}, {190, 24}, false};

// One panel on the offscreen platform, standing in for a desktop without a compositing manager.
class NotchPanelShape : public testing::Test {
protected:
    NotchPanelShape() {
        // The offscreen platform keeps the mask without drawing it, and says so each time.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
        panel_.setCompositorRunning(false);
        panel_.show();
        settle();
    }

    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Frames of 16 ms until the body rests, recording the mask and the drawn body each frame.
    void runAnimation(const std::function<void(QRect mask, QRect drawn)>& frame) {
        for (int i = 0; i < 150; ++i) {
            test::ManualAnimationDriver::shared().step(16);
            settle();
            frame(panel_.mask().boundingRect(), panel_.drawnBodyRect());
        }
    }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    test::NoLoginItem loginItem_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    AppSettings settings_{store_, loginItem_};
    SettingsNotchPreferences preferences_{settings_};
    NotchViewModel model_{laptop,
                          NotchViewModel::Environment{clock_, preferences_, {}, {}, {}, {}}};
    ViewEngine engine_;
    NotchPanel panel_{model_, nullptr, engine_};
};

TEST_F(NotchPanelShape, WithoutACompositorTheWindowFollowsTheDrawnBodyThroughItsOvershoot) {
    EXPECT_EQ(panel_.mask().boundingRect(), panel_.targetBodyRect());
    model_.expand();
    const QRect open = panel_.targetBodyRect();
    int widest = 0;
    runAnimation([&](QRect mask, QRect drawn) {
        EXPECT_EQ(mask, drawn);
        widest = std::max(widest, drawn.width());
    });
    // The spring overshoots the open size, and the window showed all of it.
    EXPECT_GT(widest, open.width());
    EXPECT_EQ(panel_.mask().boundingRect(), open);

    model_.collapse();
    runAnimation([&](QRect mask, QRect drawn) { EXPECT_EQ(mask, drawn); });
    EXPECT_EQ(panel_.mask().boundingRect(), panel_.targetBodyRect());
}

TEST_F(NotchPanelShape, AStartingCompositorLiftsTheCutAndTakesClicksOnlyOnTheBody) {
    panel_.setCompositorRunning(true);
    EXPECT_TRUE(panel_.mask().isEmpty());
    // The hit area is where the body is headed, with its ears.
    EXPECT_EQ(panel_.targetBodyRect(), QRect((648 - 202) / 2, 0, 202, 24));
}

} // namespace
} // namespace orlet

namespace orlet {
namespace {

// As under Xwayland: the window is only as large as the body with its ears, and the open
// notch's shadow.
class NotchPanelFollowingTheBody : public NotchPanelShape {
protected:
    NotchPanelFollowingTheBody() {
        panel_.setCompositorRunning(true);
        panel_.setFrame(NotchGeometry::panelFrame({0, 0, 1440, 900}));
        panelOrigin = panel_.geometry().topLeft();
        panel_.setFollowsBody(true);
        settle();
    }

    // Where the body with its ears is drawn on screen: the window's place plus its place in
    // the scene.
    QRectF bodyOnScreen() const {
        const QQuickItem* frame =
            panel_.rootObject()->findChild<QQuickItem*>(QStringLiteral("frame"));
        const QPointF scene = frame->mapToScene({0, 0});
        return QRectF(QPointF(panel_.position()) + scene, frame->size());
    }
    QRect onScreen(QRect local) const { return local.translated(panelOrigin); }

    QPoint panelOrigin; ///< where the whole panel sat
};

TEST_F(NotchPanelFollowingTheBody, TheWindowCoversWhatIsDrawnAndTheBodyNeverMovesOnScreen) {
    const QRect closed = panel_.targetBodyRect();
    EXPECT_EQ(panel_.geometry(), onScreen(closed)) << "the closed notch casts no shadow";
    const QRectF restingBody = bodyOnScreen();

    model_.expand();
    const QRect open = panel_.targetBodyRect();
    settle();
    int widest = 0;
    runAnimation([&](QRect, QRect drawn) {
        // Nothing drawn is cut, and the window never covers more than the panel did.
        EXPECT_TRUE(panel_.geometry().contains(onScreen(drawn))) << "at width " << drawn.width();
        EXPECT_TRUE(onScreen(QRect(0, 0, 648, 224)).contains(panel_.geometry()));
        // The scene stays where it was: the body hangs at the same place, centred (anchors
        // round an odd width's centre to a whole pixel).
        EXPECT_NEAR(bodyOnScreen().center().x(), restingBody.center().x(), 0.5);
        EXPECT_EQ(bodyOnScreen().y(), panelOrigin.y());
        widest = std::max(widest, panel_.geometry().width());
    });
    EXPECT_GE(widest, open.width());
    EXPECT_EQ(panel_.geometry(), onScreen(QRect(0, 0, 648, 224)))
        << "the open notch's shadow fills the panel";

    model_.collapse();
    runAnimation([&](QRect, QRect drawn) {
        EXPECT_TRUE(panel_.geometry().contains(onScreen(drawn))) << "at width " << drawn.width();
    });
    EXPECT_EQ(panel_.geometry(), onScreen(closed));
    EXPECT_EQ(bodyOnScreen(), restingBody);

    panel_.setFollowsBody(false);
    EXPECT_EQ(panel_.geometry(), onScreen(QRect(0, 0, 648, 224)));
    EXPECT_EQ(bodyOnScreen(), restingBody);
}

TEST(NotchModule, QmlReadsTheNotchEnumerationsByTheirCapitalisedNames) {
    ViewEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Orlet.Notch\nQtObject {\n"
                      "    property var tab: Notch.Weather\n"
                      "    property var none: Notch.None\n"
                      "    property var close: NotchAnimation.Close\n}\n",
                      QUrl(QStringLiteral("qrc:/enums.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("tab").toInt(), static_cast<int>(QmlNotch::Tab::Weather));
    EXPECT_EQ(object->property("none").toInt(), static_cast<int>(QmlNotch::LiveActivity::None));
    EXPECT_EQ(object->property("close").toInt(),
              static_cast<int>(QmlNotchAnimation::Animation::Close));
}

} // namespace
} // namespace orlet
