/*
 * Unit tests for the General, System, HUD & Alerts and Appearance pane models, run with no
 * widgets. Each fixture builds one model over the shared test::PaneServices fakes, plus lambdas
 * that record side effects in plain fields. Each test drives the model's setters and checks two
 * things: what reached the settings or defaults, and what the model reads back. A PropertyWatch
 * made part-way through a test reports, through step(), the property notifications caused by later
 * outside writes, sorted by name, and any faults. In every fixture the model is declared last, so
 * the fields its lambdas capture already exist when it is built.
 */
#include "PaneFixtures.h"
#include "PropertyWatch.h"
#include "Settings/views/AppearancePaneModel.h"
#include "Settings/views/GeneralPaneModel.h"
#include "Settings/views/HUDPaneModel.h"
#include "Settings/views/SystemPaneModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using test::PropertyWatch;
using Steps = std::vector<std::string>;

// ---- General

struct NotchSwitches {
    // Plain flags behind the General model's notch switches, reached only through the getter and
    // setter lambdas below. Tests can flip them without the model knowing.
    bool allDisplays = false;
    bool demo = false;
};

// Builds a fresh model per test over fresh fakes, so no stored value leaks from one test into the
// next.
class GeneralPaneModelTest : public testing::Test {
protected:
    test::PaneServices services;
    NotchSwitches notch;
    // Each braced pair is {getter, setter}. Members are built in declaration order, so services
    // and notch exist before these lambdas capture this.
    GeneralPaneModel model{GeneralPaneModel::Environment{
        services.settings,
        {[this] { return notch.allDisplays; }, [this](bool on) { notch.allDisplays = on; }},
        {[this] { return notch.demo; }, [this](bool on) { notch.demo = on; }}}};
};

// Slider positions map to position × 50 ms, clamped to steps 0 to 12. For example, 3 gives 150,
// while 13 and 1000 both clamp to 600 and -1 clamps to 0.
TEST_F(GeneralPaneModelTest, TheHoverSliderWritesOnlyMultiplesOfFiftyFromZeroToSixHundred) {
    struct Case {
        int position;
        double stored;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, "0 ms"},      {3, 150, "150 ms"},
        {12, 600, "600 ms"}, {13, 600, "600 ms"}, // beyond the end
        {-1, 0, "0 ms"},     {1000, 600, "600 ms"},
    };
    // Both the stored delay and the label are checked, so a setter that rounds one but not the
    // other fails.
    for (const Case& c : cases) {
        model.setHoverStep(c.position);
        EXPECT_EQ(services.settings.hoverDelayMs(), c.stored) << c.position;
        EXPECT_EQ(model.hoverDelayText(), QString::fromUtf8(c.label)) << c.position;
    }
}

// The read-back rounds to the nearest step: 175 / 50 = 3.5 goes to 4, 20 / 50 = 0.4 goes to 0,
// 5000 clamps to 12 and -80 to 0. The label still shows the stored number unrounded.
TEST_F(GeneralPaneModelTest, AStoredDelayPlacesTheSliderOnTheNearestStepAndShowsAsStored) {
    struct Case {
        double stored;
        int position;
        const char* label;
    };
    const Case cases[] = {
        {150, 3, "150 ms"}, {175, 4, "175 ms"},
        {20, 0, "20 ms"},   {5000, 12, "5000 ms"}, // written elsewhere: the label tells the truth
        {-80, 0, "-80 ms"},
    };
    for (const Case& c : cases) {
        services.settings.setHoverDelayMs(c.stored);
        EXPECT_EQ(model.hoverStep(), c.position) << c.stored;
        EXPECT_EQ(model.hoverDelayText(), QString::fromUtf8(c.label)) << c.stored;
    }
}

// The switch reads its state from the login item, not from the last value the user asked for.
TEST_F(GeneralPaneModelTest, LaunchAtLoginShowsWhatTheLoginItemSaysAlsoAfterARefusal) {
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(services.loginItem.enabled);
    EXPECT_TRUE(model.launchAtLogin());

    // Makes the fake login item decline the next change, so enabled stays true.
    services.loginItem.refuse = true;
    QSignalSpy told(&model, &GeneralPaneModel::launchAtLoginChanged);
    model.setLaunchAtLogin(false);
    EXPECT_TRUE(model.launchAtLogin());
    // The switch is told to show the real state again, although nothing changed.
    EXPECT_EQ(told.count(), 1);
}

// Model setters write to their own targets: the menu-bar icon goes to settings, the other two go
// through the notch lambdas.
TEST_F(GeneralPaneModelTest, SwitchesWriteWhereTheyBelongAndFollowChangesMadeElsewhere) {
    model.setShowMenuBarIcon(false);
    EXPECT_FALSE(services.settings.showMenuBarIcon());
    model.setShowOnAllDisplays(true);
    model.setDemoLiveActivity(true);
    EXPECT_TRUE(notch.allDisplays);
    EXPECT_TRUE(notch.demo);

    // Made after the writes above, so only the outside changes below are counted.
    PropertyWatch watch(model);
    services.settings.setShowMenuBarIcon(true); // the tray menu
    services.settings.setHoverDelayMs(300);     // a URL command
    notch.allDisplays = false;
    // The notch flags are plain bools with no signal, so the change is announced by hand.
    // demoLiveActivity is absent from the expected list, and its flag was not touched after the
    // watch began. The single delay write of 300 shows up as both hoverDelayText and hoverStep.
    model.notchSwitchesChanged();
    const PropertyWatch::Step step = watch.step();
    EXPECT_EQ(step.changed,
              (Steps{"hoverDelayText", "hoverStep", "showMenuBarIcon", "showOnAllDisplays"}));
    EXPECT_EQ(step.faults, Steps{});
}

// ---- System

class SystemPaneModelTest : public testing::Test {
protected:
    test::PaneServices services;
    // Counts calls of the refresh callback the model is given, which the tests use as the re-rank
    // of the wings.
    int refreshes = 0;
    SystemPaneModel model{SystemPaneModel::Environment{services.settings, [this] { ++refreshes; }}};
};

TEST_F(SystemPaneModelTest, TheIntervalPickerShowsTheStoredChoiceAndWritesOnlyItsOwn) {
    struct Case {
        double stored;
        int shown;
    };
    for (const Case& c : {Case{1.0, 0}, Case{2.0, 1}, Case{5.0, 2}, Case{3.0, -1}}) {
        services.settings.setSampleInterval(c.stored);
        EXPECT_EQ(model.intervalIndex(), c.shown) << c.stored;
    }
    model.setIntervalIndex(1);
    EXPECT_EQ(services.settings.sampleInterval(), 2.0);
    model.setIntervalIndex(3);
    model.setIntervalIndex(-1);
    EXPECT_EQ(services.settings.sampleInterval(), 2.0);
    EXPECT_EQ(services.defaults.number("stats.interval"), 2.0);
}

// Refreshes only on a real change: setting true twice refreshes once, then false refreshes again.
TEST_F(SystemPaneModelTest, PinningTheCpuWritesItAndReranksTheWingsOncePerChange) {
    model.setPinCPU(true);
    EXPECT_TRUE(services.settings.pinCPU());
    EXPECT_EQ(services.defaults.boolValue("stats.pinCPU"), true);
    EXPECT_EQ(refreshes, 1);
    model.setPinCPU(true);
    EXPECT_EQ(refreshes, 1);
    model.setPinCPU(false);
    EXPECT_EQ(refreshes, 2);
}

// Titles come in allStats order. Hiding a stat stores its key name ("ssd" for Storage), and only
// that stat reads as hidden.
TEST_F(SystemPaneModelTest, EachStatisticHasItsTitleAndItsSwitchHidesOnlyIt) {
    QStringList titles;
    for (const AppSettings::Stat stat : allStats) {
        titles << SystemPaneModel::title(stat);
    }
    EXPECT_EQ(titles, (QStringList{"CPU", "GPU", "Memory", "Storage", "Network", "Battery"}));

    PropertyWatch watch(model);
    model.setShown(AppSettings::Stat::ssd, false);
    EXPECT_EQ(model.hiddenStats(), QStringList{"ssd"});
    EXPECT_FALSE(model.isShown(AppSettings::Stat::ssd));
    EXPECT_TRUE(model.isShown(AppSettings::Stat::cpu));
    services.settings.setPinCPU(true); // the tray menu
    const PropertyWatch::Step step = watch.step();
    // The pinCPU write went through settings directly, yet the model still announced it.
    EXPECT_EQ(step.changed, (Steps{"hiddenStats", "pinCPU"}));
    EXPECT_EQ(step.faults, Steps{});
}

// ---- HUD & Alerts

class HUDPaneModelTest : public testing::Test {
protected:
    test::PaneServices services;
    // The model reads and writes the defaults store and drives the HUD object directly.
    HUDPaneModel model{HUDPaneModel::Environment{services.defaults, *services.hud}};
};

// Each row sets both switches under one key-tap state, then checks the status, its text and
// whether the second switch is enabled.
TEST_F(HUDPaneModelTest, TheStatusLineFollowsBothSwitchesAndWhetherTheKeysCouldBeTaken) {
    using Status = HUDPaneModel::Status;
    struct Case {
        const char* sentence;
        bool show;
        bool replace;
        bool keysFree;
        Status status;
        const char* text;
        bool replaceEnabled;
    };
    const Case cases[] = {
        {"defaults: nothing to report", true, false, true, Status::Hidden, "", true},
        {"keys taken", true, true, true, Status::Active,
         "Active: Orlet handles the volume and brightness keys", true},
        {"the desktop holds the keys", true, true, false, Status::KeysHeldElsewhere,
         "Another program holds the volume and brightness keys.", true},
        {"pop-ups off", false, true, true, Status::Hidden, "", false},
    };
    for (const Case& c : cases) {
        // trusted decides whether the fake key tap can take the keys, which separates Active from
        // KeysHeldElsewhere.
        services.keyTap.trusted = c.keysFree;
        model.setShowHUD(c.show);
        model.setReplaceSystem(c.replace);
        EXPECT_EQ(model.status(), c.status) << c.sentence;
        EXPECT_EQ(model.statusText(), QString::fromUtf8(c.text)) << c.sentence;
        EXPECT_EQ(model.replaceSystemEnabled(), c.replaceEnabled) << c.sentence;
        // Clears the second switch so the next row starts with replaceSystem off.
        model.setReplaceSystem(false);
    }
}

// Turning the pop-ups off stops the key tap and the replacement and disables the second switch,
// but leaves its stored value on.
TEST_F(HUDPaneModelTest, TurningThePopUpsOffDisablesTheSecondSwitchAndGivesTheKeysBack) {
    model.setReplaceSystem(true);
    ASSERT_TRUE(services.keyTap.running);
    ASSERT_TRUE(services.hud->isReplacingSystemHUD());

    PropertyWatch watch(model);
    model.setShowHUD(false);
    EXPECT_FALSE(services.keyTap.running);
    EXPECT_FALSE(services.hud->isReplacingSystemHUD());
    EXPECT_FALSE(model.replaceSystemEnabled());
    EXPECT_TRUE(model.replaceSystem()); // kept for when the pop-ups come back
    EXPECT_EQ(services.defaults.boolValue("hud.show"), false);
    const PropertyWatch::Step step = watch.step();
    EXPECT_EQ(step.changed, (Steps{"replaceSystemEnabled", "showHUD", "status", "statusText"}));
    EXPECT_EQ(step.faults, Steps{});

    // Because replaceSystem was kept, turning the pop-ups back on restarts the key tap with no
    // second click.
    model.setShowHUD(true);
    EXPECT_TRUE(services.keyTap.running);
}

TEST_F(HUDPaneModelTest, AlertSwitchesAreAppliedAtOnceAndChangesElsewhereShow) {
    // info() gives a switch's fixed description; key names the defaults entry the switch reads and
    // writes.
    const HUDPaneModel::Switch& headphones = HUDPaneModel::info(HUDPaneModel::Which::Headphones);
    EXPECT_STREQ(headphones.key, "airpods.enabled");
    EXPECT_FALSE(model.headphones());
    // Setters act at once: headphones starts its fake monitor, and alerts start and stop the HUD's
    // alerts object.
    model.setHeadphones(true);
    EXPECT_TRUE(services.headphones.started);
    model.setAlerts(false);
    EXPECT_FALSE(services.hud->alerts().isRunning());
    model.setAlerts(true);
    EXPECT_TRUE(services.hud->alerts().isRunning());

    PropertyWatch watch(model);
    // An outside write to the same key is announced only as headphones.
    services.defaults.set("airpods.enabled", false);
    const PropertyWatch::Step step = watch.step();
    EXPECT_EQ(step.changed, Steps{"headphones"});
    EXPECT_EQ(step.faults, Steps{});
}

// ---- Appearance

class AppearancePaneModelTest : public testing::Test {
protected:
    test::PaneServices services;
    // Records each radius the model passes to the outline function, in call order.
    std::vector<double> outlineRadii;
    int shown = 0;
    AppearancePaneModel model{
        AppearancePaneModel::Environment{services.appearance,
                                         [this](const QRectF& rect, double radius) {
                                             // Returns a plain rectangle, so a miniature's bounds
                                             // equal the rect it was given.
                                             outlineRadii.push_back(radius);
                                             QPainterPath path;
                                             path.addRect(rect);
                                             return path;
                                         },
                                         [this] { ++shown; }}};
};

// The six presets take indices 0 to 5. Indices 6 and -1 are ignored, so Aurora's 5 stays current.
// Any single picker change that breaks the match leaves currentPresetIndex at -1.
TEST_F(AppearancePaneModelTest, ACardAppliesItsLookAndOnlyTheCurrentLookIsMarked) {
    EXPECT_EQ(model.currentPresetIndex(), 0); // Midnight is the fresh look
    for (int i = 0; i < 6; ++i) {
        model.applyPreset(i);
        EXPECT_EQ(model.currentPresetIndex(), i);
        EXPECT_TRUE(services.appearance.isCurrent(Appearance::presets()[i]));
    }
    model.applyPreset(6);
    model.applyPreset(-1);
    EXPECT_EQ(model.currentPresetIndex(), 5);
    // Changing one part of the look leaves no card marked.
    model.setCornersIndex(0);
    EXPECT_EQ(model.currentPresetIndex(), -1);
}

// Each row sets all three pickers, then compares the stored strings and the titles the pickers
// show. In the last row all three positions are out of range, so the row keeps the previous row's
// values.
TEST_F(AppearancePaneModelTest, PickersShowAndWriteTheirCaseAndIgnoreUnknownPositions) {
    struct Case {
        int surface;
        int edge;
        int corners;
        const char* stored; // surface/edge/corners as the defaults hold them
        const char* shown;  // the pickers' titles
    };
    const Case cases[] = {
        {1, 2, 0, "glass/glow/tight", "Glass/Glow/Tight"},
        {3, 1, 2, "music/line/soft", "Music/Line/Soft"},
        {7, -1, 3, "music/line/soft", "Music/Line/Soft"}, // out of range: nothing changes
    };
    for (const Case& c : cases) {
        model.setSurfaceIndex(c.surface);
        model.setEdgeIndex(c.edge);
        model.setCornersIndex(c.corners);
        // value_or("") turns a missing key into an empty part, making the comparison fail instead
        // of throwing.
        const QString stored = services.defaults.string("look.surface").value_or("") + "/" +
                               services.defaults.string("look.edge").value_or("") + "/" +
                               services.defaults.string("look.corners").value_or("");
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        // at() with each current index would throw if a picker reported a position outside its
        // titles.
        const QString shown = model.surfaceTitles().at(model.surfaceIndex()) + "/" +
                              model.edgeTitles().at(model.edgeIndex()) + "/" +
                              model.cornersTitles().at(model.cornersIndex());
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
}

// Nine swatches: the first is blue with a fixed colour, and the last is the wallpaper, whose
// colour is nullopt.
TEST_F(AppearancePaneModelTest, TheAccentRowEndsWithTheWallpaperWhichHasNoColourUntilSampled) {
    const auto swatches = model.swatches();
    ASSERT_EQ(swatches.size(), 9u);
    EXPECT_EQ(swatches.front(),
              (AppearancePaneModel::Swatch{"blue", "Blue", QColor(122, 167, 255)}));
    EXPECT_EQ(swatches.back(),
              (AppearancePaneModel::Swatch{"wallpaper", "From your wallpaper", std::nullopt}));
    model.setAccentID("wallpaper");
    EXPECT_EQ(services.defaults.string("look.accent"), QStringLiteral("wallpaper"));
    EXPECT_EQ(model.accentID(), QStringLiteral("wallpaper"));
}

// Each miniature is expected to call the outline function once. The six presets fill radii 0 to 5,
// and the tight copy adds index 6.
TEST_F(AppearancePaneModelTest, MiniaturesUseTheNotchOutlineWithEachLooksCornersInOrder) {
    const QRectF rect(QPointF(), AppearancePaneModel::miniatureSize);
    for (const Appearance::Preset& preset : Appearance::presets()) {
        EXPECT_EQ(model.miniature(preset, rect).boundingRect(), rect) << preset.name.toStdString();
    }
    // Midnight round, Aurora soft; tight is smaller than both.
    Appearance::Preset tight = Appearance::presets()[0];
    tight.corners = Appearance::Corners::tight;
    model.miniature(tight, rect);
    // Checks tight < radii[0] < radii[2] ≤ half the height, so the softest corner never exceeds a
    // half-round end.
    ASSERT_EQ(outlineRadii.size(), 7u);
    EXPECT_LT(outlineRadii[6], outlineRadii[0]);
    EXPECT_LT(outlineRadii[0], outlineRadii[2]);
    EXPECT_LE(outlineRadii[2], rect.height() / 2);
}

// showMe only forwards to the callback; the watch then sees the outside preset change, and Glass
// ends at index 1.
TEST_F(AppearancePaneModelTest, ShowMeOpensTheNotchAndALookAppliedElsewhereShows) {
    model.showMe();
    EXPECT_EQ(shown, 1);

    PropertyWatch watch(model);
    services.appearance.applyPreset("Glass"); // the URL command "look"
    services.appearance.setAppColors(false);
    const PropertyWatch::Step step = watch.step();
    EXPECT_EQ(step.changed,
              (Steps{"accentID", "appColors", "currentPreset", "edgeIndex", "surfaceIndex"}));
    EXPECT_EQ(step.faults, Steps{});
    EXPECT_EQ(model.currentPresetIndex(), 1);
}

} // namespace
} // namespace orlet
