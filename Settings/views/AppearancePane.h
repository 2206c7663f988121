#pragma once

#include "Settings/views/SettingsForm.h"

namespace orlet {

class AppearancePaneModel;

// The ready-made looks and the open notch's surface, accent, edge, corners and app colours.
class AppearancePane : public SettingsForm {
    Q_OBJECT

public:
    // The model must outlive the pane.
    explicit AppearancePane(AppearancePaneModel& model, QWidget* parent = nullptr);
};

} // namespace orlet
