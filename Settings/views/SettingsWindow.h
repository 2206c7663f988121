#pragma once

#include "Settings/SettingsPanes.h"

#include <QWidget>
#include <array>
#include <functional>

class QActionGroup;
class QStackedWidget;
class QToolBar;

namespace orlet {

// The one settings window: a row of pane buttons over the selected pane. Each pane's content is
// made the first time it shows; the window is reused, and closing it only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    using Pane = SettingsPanes::Pane;
    // Makes a pane's content; the window takes it as its child.
    using PaneMaker = std::function<QWidget*()>;

    explicit SettingsWindow(SettingsPanes& panes, QWidget* parent = nullptr);

    void setPaneMaker(Pane pane, PaneMaker make);

    // Shows the stored pane (another part may have chosen it) and brings the window to the
    // front with the keyboard focus.
    void open();
    // Switches to `pane` and stores the choice.
    void showPane(Pane pane);
    Pane shownPane() const { return shown_; }
    // The pane's content, made now if it was not yet; null without a maker.
    QWidget* paneContent(Pane pane);

    static constexpr int fixedWidth = 600;

signals:
    void paneShown(orlet::SettingsPanes::Pane pane);

private:
    static std::size_t indexOf(Pane pane);
    void fitHeight();
    void focusFirstControl(); ///< the shown pane's first control that takes the Tab key

    SettingsPanes& panes_;
    QToolBar* toolbar_;
    QActionGroup* buttons_;
    QStackedWidget* stack_;
    std::array<PaneMaker, 8> makers_;
    std::array<QWidget*, 8> pages_{};    ///< the scroll area holding each pane, once made
    std::array<QWidget*, 8> contents_{}; ///< each pane's content, once made
    Pane shown_ = Pane::General;
};

} // namespace orlet
