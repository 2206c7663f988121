#pragma once

#include "ViewHarness.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <any>
#include <functional>
#include <vector>

namespace orlet::gallery {

// One named state of one view: what it needs kept alive, and how it is put on screen.
struct State {
    QString view;  ///< "weather"
    QString state; ///< "report-celsius"
    QSizeF size;
    // Loads the view into the harness; whatever the view's models need stays in `keep`.
    std::function<void(test::ViewHarness& harness, std::vector<std::any>& keep)> show;
    // For a widget window instead of a view: its picture, drawn without the harness.
    std::function<QImage()> render = {};
};

// A cover for the music's states: a diagonal gradient with a light disc, so crops, corners and
// the tint show; 300 × 300 when `size` is empty.
QImage cover(QSize size);

// Each subsystem adds its states here.
std::vector<State> notchStates();
std::vector<State> closedNotchStates();
std::vector<State> weatherStates();
std::vector<State> mediaStates();
// The media tab's states, added to the media's.
std::vector<State> mediaTabStates();
std::vector<State> awakeStates();
std::vector<State> timerStates();
std::vector<State> todayTabStates();
std::vector<State> cpuStates();
std::vector<State> systemTabStates();
std::vector<State> activityStates();
std::vector<State> activityTabStates();
std::vector<State> transientStates();
std::vector<State> shelfTabStates();
std::vector<State> welcomeStates();
// The settings window's panes.
std::vector<State> settingsStates();
std::vector<State> settingsPaneStates();

} // namespace orlet::gallery
