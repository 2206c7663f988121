/*
 * Widget tests that build each real pane over its model and the shared fakes, then find controls
 * by a name string through test::named. named returns null when nothing matches, so each lookup is
 * asserted before use. Controls are driven two ways: as a user would, through clicks, slider
 * actions and key presses, and from outside, through settings writes, applyPreferences and
 * applyPreset. Each test checks both what was stored and what the controls now show, so a pane
 * that writes correctly but fails to follow outside changes still fails.
 */
#include "PaneFixtures.h"
#include "Settings/views/AppearancePane.h"
#include "Settings/views/AppearancePaneModel.h"
#include "Settings/views/GeneralPane.h"
#include "Settings/views/GeneralPaneModel.h"
#include "Settings/views/HUDPane.h"
#include "Settings/views/HUDPaneModel.h"
#include "Settings/views/PresetCard.h"
#include "Settings/views/SystemPane.h"
#include "Settings/views/SystemPaneModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace orlet {
namespace {

using test::named;

TEST(GeneralPaneTest, NoWayOfMovingTheSliderStoresAnythingButMultiplesOfFifty) {
    test::PaneServices services;
    // Empty getter and setter pairs for the notch switches; nothing in this test touches them.
    GeneralPaneModel model{GeneralPaneModel::Environment{services.settings, {}, {}}};
    GeneralPane pane(model);
    auto* slider = named<QSlider>(pane, "Open after hovering");
    ASSERT_NE(slider, nullptr);
    auto* label = named<QLabel>(pane, "Hover delay");
    ASSERT_NE(label, nullptr);
    // The fresh settings hold 150 ms, shown before any input.
    EXPECT_EQ(label->text(), "150 ms");

    std::set<double> stored;
    // Records each value the slider stores, and checks at once that the label agrees with it.
    const auto record = [&] {
        const double ms = services.settings.hoverDelayMs();
        stored.insert(ms);
        EXPECT_EQ(label->text(), QStringLiteral("%1 ms").arg(ms));
    };
    // Every slider action a keyboard, wheel or track click can produce, each followed by a check
    // of what was stored.
    for (const auto action :
         {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd,
          QAbstractSlider::SliderToMaximum, QAbstractSlider::SliderSingleStepSub,
          QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderToMinimum}) {
        slider->triggerAction(action);
        record();
    }
    // Key presses reach the slider only while it has focus.
    slider->setFocus();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home}) {
        QTest::keyClick(slider, key);
        record();
    }
    // 99 is past the slider's range; QSlider clamps setValue, so this also lands on 600.
    slider->setValue(99);
    record();
    for (const double ms : stored) {
        EXPECT_EQ(std::fmod(ms, 50), 0) << ms;
        EXPECT_GE(ms, 0);
        EXPECT_LE(ms, 600);
    }
    // Confirms the ends and a single step were reached, so the range and step size are really
    // exercised.
    EXPECT_TRUE(stored.count(0) && stored.count(600) && stored.count(50));

    // A URL command moves it while the pane is open.
    services.settings.setHoverDelayMs(350);
    // 350 / 50 = 7: an outside write moves the slider and relabels it.
    EXPECT_EQ(slider->value(), 7);
    EXPECT_EQ(label->text(), "350 ms");
}

// A refused login item leaves the checkbox unchecked even though it was clicked. The second click,
// with refusal off, sticks.
TEST(GeneralPaneTest, ARefusedLoginItemLeavesTheSwitchOff) {
    test::PaneServices services;
    GeneralPaneModel model{GeneralPaneModel::Environment{services.settings, {}, {}}};
    GeneralPane pane(model);
    auto* login = named<QCheckBox>(pane, "Open Orlet at login");
    ASSERT_NE(login, nullptr);
    services.loginItem.refuse = true;
    login->click();
    EXPECT_FALSE(login->isChecked());
    services.loginItem.refuse = false;
    login->click();
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(services.loginItem.enabled);
}

TEST(SystemPaneTest, TheCpuSwitchPinsAndFollowsTheTrayMenu) {
    test::PaneServices services;
    int refreshes = 0;
    SystemPaneModel model{SystemPaneModel::Environment{services.settings, [&] { ++refreshes; }}};
    SystemPane pane(model);
    auto* pin = named<QCheckBox>(pane, "Show CPU on the closed notch");
    ASSERT_NE(pin, nullptr);
    // One click stores the pin and calls the refresh callback once; an outside write then unchecks
    // the box.
    pin->click();
    EXPECT_TRUE(services.settings.pinCPU());
    EXPECT_EQ(refreshes, 1);
    services.settings.setPinCPU(false);
    EXPECT_FALSE(pin->isChecked());

    auto* memory = named<QCheckBox>(pane, "Memory");
    ASSERT_NE(memory, nullptr);
    // Hiding Memory stores its key name "ram".
    memory->click();
    EXPECT_EQ(services.settings.hiddenStatNames(), QStringList{"ram"});

    auto* interval = named<QComboBox>(pane, "Update every");
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->currentText(), "1 second");
    services.settings.setSampleInterval(5.0);
    EXPECT_EQ(interval->currentText(), "5 seconds");
}

// pane.show() is needed because isVisible() is false for widgets whose window was never shown.
TEST(HUDPaneTest, TheSecondSwitchFollowsTheFirstAndTheStatusLineSaysWhoHasTheKeys) {
    test::PaneServices services;
    HUDPaneModel model{HUDPaneModel::Environment{services.defaults, *services.hud}};
    HUDPane pane(model);
    pane.show();
    auto* show = named<QCheckBox>(pane, "Show volume and brightness in the notch");
    auto* replace = named<QCheckBox>(pane, "Hide the system HUD");
    ASSERT_TRUE(show && replace);
    // True only when a label with exactly this text exists and is visible.
    const auto statusShown = [&](const QString& text) {
        QLabel* line = named<QLabel>(pane, text);
        return line != nullptr && line->isVisible();
    };
    EXPECT_TRUE(replace->isEnabled());
    services.keyTap.trusted = false;
    replace->click();
    EXPECT_TRUE(statusShown("Another program holds the volume and brightness keys."));

    services.keyTap.trusted = true;
    // With trusted now true, applyPreferences retries and takes the keys, so the status line
    // changes with no click.
    services.hud->applyPreferences(); // the desktop let go of the keys
    EXPECT_TRUE(statusShown("Active: Orlet handles the volume and brightness keys"));

    // Clicking the first switch off disables the second but leaves it checked, and stops the key
    // tap.
    show->click();
    EXPECT_FALSE(replace->isEnabled());
    EXPECT_TRUE(replace->isChecked());
    EXPECT_FALSE(services.keyTap.running);
    EXPECT_FALSE(statusShown("Active: Orlet handles the volume and brightness keys"));
}

TEST(AppearancePaneTest, CardsSwatchesAndPickersWriteAtOnceAndFollowTheLook) {
    test::PaneServices services;
    int shown = 0;
    AppearancePaneModel model{AppearancePaneModel::Environment{services.appearance,
                                                               [](const QRectF& rect, double) {
                                                                   QPainterPath path;
                                                                   path.addRect(rect);
                                                                   return path;
                                                               },
                                                               [&] { ++shown; }}};
    AppearancePane pane(model);
    auto* glass = named<PresetCard>(pane, "Glass");
    auto* midnight = named<PresetCard>(pane, "Midnight");
    ASSERT_TRUE(glass && midnight);
    // Midnight is marked on a fresh look.
    EXPECT_TRUE(midnight->isChecked());
    glass->click();
    EXPECT_EQ(services.appearance.surface(), Appearance::Surface::glass);
    EXPECT_TRUE(glass->isChecked());
    EXPECT_FALSE(midnight->isChecked());
    // Clicking the current look again keeps it marked.
    glass->click();
    EXPECT_TRUE(glass->isChecked());

    auto* wallpaper = named<QToolButton>(pane, "From your wallpaper");
    ASSERT_NE(wallpaper, nullptr);
    // Choosing the wallpaper accent changes the look, so Glass no longer matches and loses its
    // mark.
    wallpaper->click();
    EXPECT_EQ(services.appearance.accentID(), "wallpaper");
    EXPECT_FALSE(glass->isChecked());

    auto* corners = named<QComboBox>(pane, "Corners");
    ASSERT_NE(corners, nullptr);
    // A preset applied from outside updates the corner picker, the card and the Tinted button
    // together.
    services.appearance.applyPreset("Aurora");
    EXPECT_EQ(corners->currentText(), "Soft");
    EXPECT_TRUE(named<PresetCard>(pane, "Aurora")->isChecked());
    EXPECT_TRUE(named<QPushButton>(pane, "Tinted")->isChecked());

    named<QPushButton>(pane, "Show me")->click();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace orlet
