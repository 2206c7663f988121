#include "Settings/views/SettingsWindow.h"

#include "Style/SymbolIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace orlet {

SettingsWindow::SettingsWindow(SettingsPanes& panes, QWidget* parent)
    : QWidget(parent, Qt::Window), panes_(panes), toolbar_(new QToolBar(this)),
      buttons_(new QActionGroup(this)), stack_(new QStackedWidget(this)) {
    setWindowTitle(QStringLiteral("Orlet Settings"));
    setObjectName(QStringLiteral("settingsWindow"));

    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setAccessibleName(QStringLiteral("Panes"));
    buttons_->setExclusive(true);
    for (const SettingsPanes::Info& info : SettingsPanes::all()) {
        // "HUD & Alerts": a lone ampersand would mark a shortcut letter and vanish.
        QAction* button = toolbar_->addAction(
            SymbolIcon::icon(info.symbol),
            QString::fromUtf8(info.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setCheckable(true);
        button->setObjectName(QString::fromLatin1(info.key));
        buttons_->addAction(button);
        connect(button, &QAction::triggered, this, [this, pane = info.pane] { showPane(pane); });
    }
    // The eight buttons share the width evenly, as a row of tabs.
    for (QAction* button : buttons_->actions()) {
        if (auto* tool = qobject_cast<QToolButton*>(toolbar_->widgetForAction(button))) {
            tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
    }

    // At least as wide as the buttons: some desktop styles (GNOME's Adwaita) pad them so much
    // that eight would not fit in the usual width, and the last would hide behind an arrow.
    setFixedWidth(qMax(fixedWidth, toolbar_->sizeHint().width()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(stack_, 1);
}

std::size_t SettingsWindow::indexOf(Pane pane) {
    return static_cast<std::size_t>(pane);
}

void SettingsWindow::setPaneMaker(Pane pane, PaneMaker make) {
    makers_[indexOf(pane)] = std::move(make);
}

QWidget* SettingsWindow::paneContent(Pane pane) {
    const std::size_t index = indexOf(pane);
    if (contents_[index] == nullptr && makers_[index]) {
        auto* scroll = new QScrollArea(stack_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget* content = makers_[index]();
        content->setObjectName(QString::fromLatin1(SettingsPanes::info(pane).key) +
                               QStringLiteral("Pane"));
        scroll->setWidget(content);
        stack_->addWidget(scroll);
        pages_[index] = scroll;
        contents_[index] = content;
    }
    return contents_[index];
}

void SettingsWindow::showPane(Pane pane) {
    panes_.select(pane);
    shown_ = pane;
    buttons_->actions().at(static_cast<int>(indexOf(pane)))->setChecked(true);
    paneContent(pane);
    if (QWidget* page = pages_[indexOf(pane)]) {
        stack_->setCurrentWidget(page);
    }
    fitHeight();
    emit paneShown(pane);
}

void SettingsWindow::fitHeight() {
    const QWidget* content = contents_[indexOf(shown_)];
    const int wanted = toolbar_->sizeHint().height() + (content ? content->sizeHint().height() : 0);
    // A tall pane scrolls rather than leaving the screen.
    const QScreen* screen = this->screen();
    const int limit = screen ? screen->availableGeometry().height() * 4 / 5 : wanted;
    setFixedHeight(qMin(wanted, limit));
}

void SettingsWindow::focusFirstControl() {
    QWidget* page = pages_[indexOf(shown_)];
    if (page == nullptr) {
        return;
    }
    for (QWidget* widget = nextInFocusChain(); widget != this && widget != nullptr;
         widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->isEnabled() && widget->isVisibleTo(page)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void SettingsWindow::open() {
    const bool opening = !isVisible();
    showPane(panes_.current());
    // A window that opens starts in its pane, as dialogs do; the first pane button holding the
    // focus would look like a second selected pane.
    if (opening) {
        focusFirstControl();
    }
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
    if (QWindow* window = windowHandle()) {
        window->requestActivate();
    }
}

} // namespace orlet
