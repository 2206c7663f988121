/*
 * Builds the gallery states of the settings window's general, appearance, system and HUD panes.
 * These states carry an empty size and no harness callback. Instead, their render function builds
 * a SettingsScene, applies the state's prepare step, shows the chosen pane and returns a grab of
 * the widget window. The scene is a unique_ptr freed when the function returns, after the image
 * has been captured.
 */
#include "Gallery.h"
#include "NotchPaneMakers.h"

#include <QApplication>
#include <memory>

namespace orlet::gallery {

namespace {

using Pane = SettingsPanes::Pane;

// The window with the four panes on fixture services; the notch's switches are plain values.
struct SettingsScene {
    // Runs after every member is built, so the window, services and switches passed in already
    // exist.
    SettingsScene() { test::addNotchPanes(window, services, allDisplays, demo); }

    test::PaneServices services;
    bool allDisplays = false;
    bool demo = false;
    // Declared after services and before window, so the panes are built on constructed defaults
    // and the window on constructed panes.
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
                // Processing events lets the window lay out and paint before it is grabbed.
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
                 // Every General setting is moved away from its default so the pane shows the
                 // changed values.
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
                 // The key is written to the defaults directly, and applyPreferences makes the HUD
                 // read it again.
                 s.services.defaults.set("hud.replaceSystem", true);
                 s.services.hud->applyPreferences();
             }),
        pane("settings-hud", "keys-held-elsewhere", Pane::HUD,
             [](SettingsScene& s) {
                 // The key tap is marked untrusted before the switch is turned on, so the HUD
                 // cannot take the keys.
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
