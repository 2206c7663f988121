/*
 * Registers makers for four settings panes on a SettingsWindow, backed by test fixture services.
 * Each maker builds its pane model on the heap, builds the pane over it, then parents the model to
 * the pane so Qt deletes both together. The General pane's two notch switches read and write the
 * caller's bools through getter and setter lambdas. Every lambda captures by reference, so
 * `services`, `allDisplays` and `demo` must outlive each call of a maker, not just this function.
 * The HUD maker dereferences services.hud, which must be set by then.
 */
#pragma once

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

namespace orlet::test {

// The General, Appearance, System and HUD panes of `window` on fixture services; the notch's
// two switches are the plain values `allDisplays` and `demo`, which must outlive the window.
inline void addNotchPanes(SettingsWindow& window, PaneServices& services, bool& allDisplays,
                          bool& demo) {
    using Pane = SettingsPanes::Pane;
    window.setPaneMaker(Pane::General, [&services, &allDisplays, &demo] {
        auto* model = new GeneralPaneModel(GeneralPaneModel::Environment{
            services.settings,
            {[&allDisplays] { return allDisplays; }, [&allDisplays](bool on) { allDisplays = on; }},
            {[&demo] { return demo; }, [&demo](bool on) { demo = on; }}});
        auto* pane = new GeneralPane(*model);
        // Parenting after the pane exists hands the model's lifetime to the pane; without it the
        // model would outlive every pane it was made for.
        model->setParent(pane);
        return pane;
    });
    window.setPaneMaker(Pane::Appearance, [&services] {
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
    window.setPaneMaker(Pane::System, [&services] {
        auto* model = new SystemPaneModel(SystemPaneModel::Environment{services.settings, {}});
        auto* pane = new SystemPane(*model);
        model->setParent(pane);
        return pane;
    });
    window.setPaneMaker(Pane::HUD, [&services] {
        auto* model = new HUDPaneModel(HUDPaneModel::Environment{services.defaults, *services.hud});
        auto* pane = new HUDPane(*model);
        model->setParent(pane);
        return pane;
    });
}

} // namespace orlet::test
