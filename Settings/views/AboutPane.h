#pragma once

#include "Settings/views/AboutPaneModel.h"

#include <QWidget>

namespace orlet {

// The About pane: Orlet's icon, name, version and line, the welcome window again, the credits.
class AboutPane : public QWidget {
    Q_OBJECT

public:
    explicit AboutPane(AboutPaneModel model, QWidget* parent = nullptr);

private:
    AboutPaneModel model_;
};

} // namespace orlet
