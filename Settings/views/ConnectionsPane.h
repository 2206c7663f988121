#pragma once

#include "Settings/views/SettingsForm.h"

#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace orlet {

class ConnectionsPaneModel;

// The Connections pane: a switch per tool Orlet hooks into, the applications that asked to show
// activities, and where the local API listens.
class ConnectionsPane : public SettingsForm {
    Q_OBJECT

public:
    explicit ConnectionsPane(ConnectionsPaneModel& model, QWidget* parent = nullptr);

protected:
    // The tools' files may have changed while the pane was away.
    void showEvent(QShowEvent* event) override;

private:
    struct ConnectorWidgets {
        QCheckBox* toggle;
        QLabel* absence;
        QLabel* check;
        QLabel* connected;
        QLabel* changes;
        QLabel* note;
    };

    void showConnectors();
    void showApps();

    ConnectionsPaneModel& model_;
    std::vector<ConnectorWidgets> connectors_;
    QVBoxLayout* apps_;
    QLabel* status_;
};

} // namespace orlet
