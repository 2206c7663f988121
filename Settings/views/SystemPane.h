#pragma once

#include "Settings/views/SettingsForm.h"

namespace orlet {

class SystemPaneModel;

// The System tab's statistics, how often they are sampled, and the CPU on the closed notch.
class SystemPane : public SettingsForm {
    Q_OBJECT

public:
    // The model must outlive the pane.
    explicit SystemPane(SystemPaneModel& model, QWidget* parent = nullptr);
};

} // namespace orlet
