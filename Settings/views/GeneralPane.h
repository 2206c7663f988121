#pragma once

#include "Settings/views/SettingsForm.h"

namespace orlet {

class GeneralPaneModel;

// Launch at login, the tray icon, the notch's switches and the hover delay.
class GeneralPane : public SettingsForm {
    Q_OBJECT

public:
    // The model must outlive the pane.
    explicit GeneralPane(GeneralPaneModel& model, QWidget* parent = nullptr);
};

} // namespace orlet
