/*
 * Loads TransientActivityView alone, for one pop-up at a time, and checks where its icon, text and
 * level bar land around the camera. It also checks their colours and their timed animations. The
 * fixture's show() sets the activity on the scene's model before each load, so every show() builds
 * a new view. `named()` walks the item tree for shown items by objectName, and `barFill()`
 * measures the fill against its track. `leftOfCamera` and `rightOfCamera` test against a 190-point
 * camera centred in the body, with 12-point margins at each end.
 */
#include "QtTestSupport.h"
#include "Style/StatColor.h"
#include "TestNames.h"
#include "TransientScene.h"
#include "ViewHarness.h"

#include <QFont>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using LevelKind = TransientActivity::LevelKind;
using Severity = TransientActivity::Severity;
using Tone = TransientActivity::Tone;
using Scene = test::TransientScene;

// Builds white at the given alpha, the form used by the expected colours in the tables.
QColor white(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// A view's colour, as 8-bit channels the way QML keeps it.
QRgb colourOf(const QQuickItem* item) {
    // Both sides are compared as QRgb, so white(0.85) matches whatever 8-bit alpha QML stored.
    return item->property("color").value<QColor>().rgba();
}

// The pop-up on the closed notch's body: 104 points of wing each side of the 190-point camera.
class TransientOnScreen : public testing::Test {
protected:
    // The model is set before loading, so the view starts out showing the activity instead of
    // changing to it. The default size is the closed body with its wings.
    void show(const TransientActivity& activity,
              QSizeF size = QSizeF(Scene::bodyWidth, Scene::notchHeight)) {
        scene_.model.set(activity);
        view_.load(QStringLiteral("Orlet.Notch"), QStringLiteral("TransientActivityView"),
                   scene_.properties(), size);
    }

    // The first shown item of the view whose objectName is `name`.
    QQuickItem* named(const QString& name, QQuickItem* under = nullptr) const {
        // Searches depth-first in child order. A hidden item with the name is skipped, but its
        // children are still searched.
        for (QQuickItem* child : (under ? under : view_.root())->childItems()) {
            if (child->objectName() == name && test::isShown(child)) {
                return child;
            }
            if (QQuickItem* found = named(name, child)) {
                return found;
            }
        }
        return nullptr;
    }

    // The fill of the shown level bar as a share of its track; -1 without a bar.
    double barFill() const {
        // A null track means no bar is shown. The fill is looked up under the track's parent, not
        // under the track itself.
        const QQuickItem* track = named(QStringLiteral("track"));
        if (track == nullptr) {
            return -1;
        }
        const QQuickItem* fill =
            track->parentItem()->findChild<QQuickItem*>(QStringLiteral("fill"));
        // A hidden fill reads as 0 whatever its width.
        return fill->isVisible() ? fill->width() / track->width() : 0;
    }

    // Which side of the camera an item lies on.
    bool leftOfCamera(const QQuickItem* item) const {
        const QRectF rect = view_.rectOf(item);
        // With the 398-point body, (398 - 190) / 2 = 104 is the camera's left edge. The half-point
        // slack allows for rounding at the 12-point margin.
        return rect.left() >= 12 - 0.5 && rect.right() <= (Scene::bodyWidth - 190) / 2;
    }
    bool rightOfCamera(const QQuickItem* item) const {
        const QRectF rect = view_.rectOf(item);
        // (398 + 190) / 2 = 294 is the camera's right edge, and 398 - 12 = 386 is the inner right
        // margin.
        return rect.left() >= (Scene::bodyWidth + 190) / 2 &&
               rect.right() <= Scene::bodyWidth - 12 + 0.5;
    }

    Scene scene_;
    test::ViewHarness view_;
};

// One table row: the activity to show and what should be drawn for it.
struct ShownCase {
    const char* sentence;
    TransientActivity activity;
    const char* icon; ///< the leading symbol; "" for the application's icon
    QColor iconColor;
    const char* text;
    QColor textColor;
    double fill; ///< the bar's share; -1 without a bar
};

class TransientCases : public TransientOnScreen, public testing::WithParamInterface<ShownCase> {};

TEST_P(TransientCases, IconLeftOfTheCameraAndValueRightOfIt) {
    const ShownCase& c = GetParam();
    show(c.activity);
    if (QByteArray(c.icon).isEmpty()) {
        const QQuickItem* icon = named(QStringLiteral("appIcon"));
        ASSERT_NE(icon, nullptr);
        // The application's icon is checked only for its 20-point width and its side, since it has
        // no colour property to compare.
        EXPECT_EQ(icon->width(), 20);
        EXPECT_TRUE(leftOfCamera(icon));
    } else {
        const QQuickItem* icon = view_.symbol(QString::fromUtf8(c.icon));
        ASSERT_NE(icon, nullptr) << c.icon;
        EXPECT_EQ(colourOf(icon), c.iconColor.rgba());
        EXPECT_TRUE(leftOfCamera(icon));
    }
    const QQuickItem* text = view_.itemWithText(QString::fromUtf8(c.text));
    ASSERT_NE(text, nullptr) << c.text;
    EXPECT_EQ(colourOf(text), c.textColor.rgba());
    EXPECT_TRUE(rightOfCamera(text));
    EXPECT_NEAR(barFill(), c.fill, 1e-9);
    // Exactly one visible text, so the value is not drawn twice and no extra label appears.
    EXPECT_EQ(view_.visibleTexts().size(), 1);
    EXPECT_TRUE(view_.itemsOutside().empty());
}

// Headphone rows show each bud's level joined by a dot. A bud at 15% puts the text in the bad
// colour, and headphones with no levels show a dash. Each row's sentence becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransientCases,
    testing::Values(
        ShownCase{"a muted volume is off with an empty bar",
                  TransientActivity::level(LevelKind::volume, 0.7, true), "speaker.slash.fill",
                  Qt::white, "Off", white(0.85), 0},
        ShownCase{"a silent volume is the slashed speaker at 0%",
                  TransientActivity::level(LevelKind::volume, 0, false), "speaker.slash.fill",
                  Qt::white, "0%", white(0.85), 0},
        ShownCase{"a third of the volume is the second wave",
                  TransientActivity::level(LevelKind::volume, 0.34, false), "speaker.wave.2.fill",
                  Qt::white, "34%", white(0.85), 0.34},
        ShownCase{"two thirds is the third wave",
                  TransientActivity::level(LevelKind::volume, 0.67, false), "speaker.wave.3.fill",
                  Qt::white, "67%", white(0.85), 0.67},
        ShownCase{"brightness at 0.4 is the full sun in white",
                  TransientActivity::level(LevelKind::brightness, 0.4, false), "sun.max.fill",
                  Qt::white, "40%", white(0.85), 0.4},
        ShownCase{"a critical alert is in the bad colour",
                  TransientActivity::alert("internaldrive.fill", "4 GB free", Severity::critical),
                  "internaldrive.fill", StatColor::bad(), "4 GB free", StatColor::bad(), -1},
        ShownCase{"a warning is in the warn colour",
                  TransientActivity::alert("battery.25percent", "20%", Severity::warning),
                  "battery.25percent", StatColor::warn(), "20%", StatColor::warn(), -1},
        ShownCase{"low airpods are in the bad colour",
                  TransientActivity::headphones(HeadphoneBattery{"Ana's AirPods Pro", 15, 40, 90,
                                                                 std::nullopt}),
                  "airpods", Qt::white, "15% \u00b7 40%", StatColor::bad(), -1},
        ShownCase{"unknown headphones show a dash in the memory colour",
                  TransientActivity::headphones(HeadphoneBattery{"WH-1000XM4", {}, {}, {}, {}}),
                  "headphones", Qt::white, "\u2014", StatColor::memory(), -1},
        ShownCase{"a notice leads with its application",
                  TransientActivity::app("org.gnome.Terminal", "checkmark.circle.fill", "Done",
                                         Tone::success),
                  "", Qt::white, "Done", StatColor::memory(), -1}),
    test::SentenceName());

// A tone colours the symbol and the text alike; info is white at 0.9, unlike the 0.85 of levels.
// In a notice the tone's symbol sits right of the camera with the text, because the application's
// icon takes the left side.
TEST_F(TransientOnScreen, ANoticesSymbolAndTextTakeTheTonesColour) {
    const std::pair<Tone, QColor> tones[] = {{Tone::success, StatColor::memory()},
                                             {Tone::attention, StatColor::warn()},
                                             {Tone::failure, StatColor::bad()},
                                             {Tone::info, white(0.9)}};
    for (const auto& [tone, colour] : tones) {
        // show() reloads the view for each tone.
        show(TransientActivity::app("code", "bell.fill", "Stopped", tone));
        const QQuickItem* symbol = view_.symbol(QStringLiteral("bell.fill"));
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(colourOf(symbol), colour.rgba());
        EXPECT_EQ(colourOf(view_.itemWithText(QStringLiteral("Stopped"))), colour.rgba());
        EXPECT_TRUE(rightOfCamera(symbol));
    }
}

TEST_F(TransientOnScreen, ANoticeFromAnApplicationWithoutAnIconShowsTheDashedOutline) {
    // Scene::iconless is the one id the scene's icon check rejects, so the view draws the
    // app.dashed outline. An application that has an icon shows no outline.
    show(TransientActivity::app(Scene::iconless, "bell.fill", "Done", Tone::info));
    const QQuickItem* outline = view_.symbol(QStringLiteral("app.dashed"));
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(leftOfCamera(outline));
    show(TransientActivity::app("org.gnome.Terminal", "bell.fill", "Done", Tone::info));
    EXPECT_EQ(view_.symbol(QStringLiteral("app.dashed")), nullptr);
}

TEST_F(TransientOnScreen, ChargingFillsItsBarFromEmptyAfterAShortPauseEachTimeItAppears) {
    show(TransientActivity::charging(0.6, 90));
    ASSERT_NE(view_.symbol(QStringLiteral("bolt.fill")), nullptr);
    EXPECT_EQ(colourOf(view_.symbol(QStringLiteral("bolt.fill"))), StatColor::memory().rgba());
    EXPECT_EQ(barFill(), 0);
    // At 144 ms the bar has not started.
    view_.advance(144ms);
    EXPECT_EQ(barFill(), 0) << "still in the pause";
    // This brings the total to 448 ms, by which point the bar has partly filled.
    view_.advance(304ms);
    const double early = barFill();
    // Ease-out: well past a straight line's share early on.
    EXPECT_GT(early, 0.6 * 0.3 / 0.9 + 0.05);
    EXPECT_LT(early, 0.6);
    view_.advance(1000ms);
    EXPECT_NEAR(barFill(), 0.6, 0.002);

    // The next charging pop-up is a new view and fills anew.
    show(TransientActivity::charging(0.8, 90));
    // The bar is back to zero right after loading, before any time has passed.
    EXPECT_EQ(barFill(), 0);
    view_.advance(1200ms);
    EXPECT_NEAR(barFill(), 0.8, 0.002);
}

// Starts with a shown level and then changes it in place. The text updates straight away, the bar
// moves towards the new level over several frames, and the old icon gives way to the new one.
TEST_F(TransientOnScreen, AVolumeChangeInPlaceSpringsTheBarAndSwapsTheIcon) {
    show(TransientActivity::level(LevelKind::volume, 0.5, false));
    EXPECT_NEAR(barFill(), 0.5, 1e-9) << "a new pop-up shows its level at once";
    scene_.model.set(TransientActivity::level(LevelKind::volume, 0.9, false));
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("90%")), nullptr);
    view_.advance(16ms);
    // One 16 ms frame in, the bar lies strictly between the old and new levels.
    const double moving = barFill();
    EXPECT_GT(moving, 0.5);
    EXPECT_LT(moving, 0.9);
    // Both icons show while one replaces the other.
    EXPECT_NE(view_.symbol(QStringLiteral("speaker.wave.2.fill")), nullptr);
    EXPECT_NE(view_.symbol(QStringLiteral("speaker.wave.3.fill")), nullptr);
    // After 400 ms more, the bar is within 0.002 of 0.9 and only the new icon remains.
    view_.advance(400ms);
    EXPECT_NEAR(barFill(), 0.9, 0.002);
    EXPECT_EQ(view_.symbol(QStringLiteral("speaker.wave.2.fill")), nullptr);
    EXPECT_NE(view_.symbol(QStringLiteral("speaker.wave.3.fill")), nullptr);
}

// The text's drawn size as a share of its full size.
double shrink(const QQuickItem* text) {
    return text->property("fit").toDouble();
}

TEST_F(TransientOnScreen, LongTextsShrinkToTheirLimitAndThenAreCut) {
    const struct {
        const char* sentence;
        TransientActivity activity;
        const char* text;
        double lowest;
    } cases[] = {
        {"an alert", TransientActivity::alert("flame.fill", "CPU at 100% now", Severity::warning),
         "CPU at 100% now", 0.8},
        {"a notice", TransientActivity::app("code", "bell.fill", "Deploy started", Tone::info),
         "Deploy started", 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        show(c.activity);
        const QQuickItem* text = view_.itemWithText(QString::fromUtf8(c.text));
        ASSERT_NE(text, nullptr);
        EXPECT_LT(shrink(text), 1);
        EXPECT_GE(shrink(text), c.lowest);
        EXPECT_TRUE(rightOfCamera(text));
        // contentWidth may exceed the item's width by at most half a point; any more means the
        // text spills past its box.
        EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5);
    }
}

TEST_F(TransientOnScreen, AWeatherAlertIsTheWholeCard) {
    show(TransientActivity::weather(
             WeatherAlert{WeatherAlert::Kind::heavyRain, scene_.inMinutes(60),
                          QStringLiteral("12 mm in an hour"), QStringLiteral("Berlin")}),
         QSizeF(Scene::alertWidth, Scene::alertHeight));
    view_.advance(1000ms);
    // The time reads 3:00 PM because the start is 60 minutes after the scene's 14:00 Berlin
    // afternoon, and times are written in US English.
    EXPECT_EQ(view_.visibleTexts(),
              (QStringList{"Weather alert", "Heavy rain", "Around 3:00 PM \u00b7 12 mm in an hour",
                           "Watch out for flooding", "Berlin"}));
    const QQuickItem* scene = named(QStringLiteral("scene"));
    ASSERT_NE(scene, nullptr);
    // The scene item receives the kind as the QML enum's integer, and the model's sceneOrigin as
    // its start.
    EXPECT_EQ(scene->property("kind").toInt(), static_cast<int>(QmlWeatherAlert::Kind::HeavyRain));
    EXPECT_DOUBLE_EQ(scene->property("origin").toDouble(), scene_.model.sceneOrigin());
    // A weather card has no level bar.
    EXPECT_EQ(named(QStringLiteral("track")), nullptr);
}

} // namespace
} // namespace orlet
