#pragma once

#include "Welcome/WelcomeModel.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orlet {

class PageDots;

// The welcome window's content: the model's three pages and the footer with the page dots,
// "Back" and the default button. A dialog, so Return presses the default button wherever the
// focus is. Closing only hides it.
class WelcomeView : public QDialog {
    Q_OBJECT

public:
    struct Environment {
        WelcomeModel& model;
        // The media keys' state, read when the permissions page is drawn; none: not known.
        std::function<std::optional<WelcomeModel::KeyGrab>()> keyGrab;
    };

    explicit WelcomeView(Environment environment, QWidget* parent = nullptr);

    // Draws the model's page, footer and permission states again.
    void refresh();

    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }

private:
    QWidget* buildIntro();
    QWidget* buildPermissions();
    QWidget* buildFinish();
    void refreshPermissions();
    void goBack();
    void goForward();

    Environment env_;
    QStackedWidget* pages_ = nullptr;
    PageDots* dots_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    // One per permission row, in order; shown only for rows with a state.
    std::vector<QLabel*> stateLabels_;
};

} // namespace orlet
