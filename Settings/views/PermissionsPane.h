#pragma once

#include "Settings/views/SettingsForm.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orlet {

class PermissionsPaneModel;

// The Permissions pane: what each feature may use of the desktop, and the clipboard history.
class PermissionsPane : public SettingsForm {
    Q_OBJECT

public:
    explicit PermissionsPane(PermissionsPaneModel& model, QWidget* parent = nullptr);

protected:
    // Access may have changed in the desktop's settings meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    struct RowWidgets {
        QLabel* state;
        QLabel* note;
        QPushButton* connect;
        QPushButton* openSettings;
    };

    void showRows();

    PermissionsPaneModel& model_;
    std::vector<RowWidgets> rows_;
    QCheckBox* clipboard_;
};

} // namespace orlet
