#include "Gallery.h"
#include "Notch/NotchShape.h"
#include "PaneFixtures.h"
#include "Settings/SettingsPanes.h"
#include "Settings/views/AppearancePane.h"
#include "Settings/views/AppearancePaneModel.h"
#include "Settings/views/GeneralPane.h"
#include "Settings/views/GeneralPaneModel.h"
#include "Settings/views/HUDPane.h"
#include "Settings/views/HUDPaneModel.h"
#include "Settings/views/SettingsWindow.h"
#include "Settings/views/SystemPane.h"
#include "Settings/views/SystemPaneModel.h"

#include <QApplication>
#include <memory>

namespace orlet::gallery {

namespace {

using Pane = SettingsPanes::Pane;

// The window with the four panes on fixture services; the notch's switches are plain values.
struct SettingsScene {
    SettingsScene() {
        window.setPaneMaker(Pane::General, [this] {
            auto* model = new GeneralPaneModel(GeneralPaneModel::Environment{
                services.settings,
                {[this] { return allDisplays; }, [this](bool on) { allDisplays = on; }},
                {[this] { return demo; }, [this](bool on) { demo = on; }}});
            auto* pane = new GeneralPane(*model);
            model->setParent(pane);
            return pane;
        });
        window.setPaneMaker(Pane::Appearance, [this] {
            auto* model = new AppearancePaneModel(
                AppearancePaneModel::Environment{services.appearance,
                                                 [](const QRectF& rect, double radius) {
                                                     return NotchShape{8, radius}.path(rect);
                                                 },
                                                 {}});
            auto* pane = new AppearancePane(*model);
            model->setParent(pane);
            return pane;
        });
        window.setPaneMaker(Pane::System, [this] {
            auto* model = new SystemPaneModel(SystemPaneModel::Environment{services.settings, {}});
            auto* pane = new SystemPane(*model);
            model->setParent(pane);
            return pane;
        });
        window.setPaneMaker(Pane::HUD, [this] {
            auto* model =
                new HUDPaneModel(HUDPaneModel::Environment{services.defaults, *services.hud});
            auto* pane = new HUDPane(*model);
            model->setParent(pane);
            return pane;
        });
    }

    test::PaneServices services;
    bool allDisplays = false;
    bool demo = false;
    SettingsPanes panes{services.defaults};
    SettingsWindow window{panes};
};

State pane(const char* view, const char* state, Pane shown,
           std::function<void(SettingsScene&)> prepare = {}) {
    return {QString::fromUtf8(view), QString::fromUtf8(state), QSizeF(), {}, [shown, prepare] {
                auto scene = std::make_unique<SettingsScene>();
                if (prepare) {
                    prepare(*scene);
                }
                scene->window.showPane(shown);
                scene->window.show();
                QApplication::processEvents();
                return scene->window.grab().toImage();
            }};
}

} // namespace

std::vector<State> settingsStates() {
    return {
        pane("settings-general", "fresh", Pane::General),
        pane("settings-general", "changed", Pane::General,
             [](SettingsScene& s) {
                 s.services.loginItem.enabled = true;
                 s.services.settings.setShowMenuBarIcon(false);
                 s.services.settings.setHoverDelayMs(400);
                 s.allDisplays = true;
                 s.demo = true;
             }),
        pane("settings-appearance", "midnight", Pane::Appearance),
        pane("settings-appearance", "aurora", Pane::Appearance,
             [](SettingsScene& s) { s.services.appearance.applyPreset("Aurora"); }),
        pane("settings-appearance", "own-look-wallpaper", Pane::Appearance,
             [](SettingsScene& s) {
                 s.services.appearance.applyPreset("Ember");
                 s.services.appearance.setAccentID("wallpaper");
                 s.services.appearance.setAppColors(false);
             }),
        pane("settings-system", "fresh", Pane::System),
        pane("settings-system", "pinned-some-hidden", Pane::System,
             [](SettingsScene& s) {
                 s.services.settings.setPinCPU(true);
                 s.services.settings.setSampleInterval(5.0);
                 s.services.settings.setShown(AppSettings::Stat::gpu, false);
                 s.services.settings.setShown(AppSettings::Stat::battery, false);
             }),
        pane("settings-hud", "fresh", Pane::HUD),
        pane("settings-hud", "keys-taken", Pane::HUD,
             [](SettingsScene& s) {
                 s.services.defaults.set("hud.replaceSystem", true);
                 s.services.hud->applyPreferences();
             }),
        pane("settings-hud", "keys-held-elsewhere", Pane::HUD,
             [](SettingsScene& s) {
                 s.services.keyTap.trusted = false;
                 s.services.defaults.set("hud.replaceSystem", true);
                 s.services.hud->applyPreferences();
             }),
        pane("settings-hud", "pop-ups-off", Pane::HUD,
             [](SettingsScene& s) {
                 s.services.defaults.set("hud.replaceSystem", true);
                 s.services.defaults.set("hud.show", false);
                 s.services.defaults.set("airpods.enabled", true);
             }),
    };
}

} // namespace orlet::gallery
