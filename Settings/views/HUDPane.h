#pragma once

#include "Settings/views/SettingsForm.h"

namespace orlet {

class HUDPaneModel;

// The volume and brightness pop-ups, taking the keys from the desktop, and the alerts.
class HUDPane : public SettingsForm {
    Q_OBJECT

public:
    // The model must outlive the pane.
    explicit HUDPane(HUDPaneModel& model, QWidget* parent = nullptr);
};

} // namespace orlet
