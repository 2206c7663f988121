/*
 * Builds the About pane as one centred column: the application icon, the name, the version, the
 * tagline, a button that reopens the welcome window, and the credits, with a stretch below. The
 * pane keeps its own copy of the model, and the button's handler calls that copy's showWelcome.
 */
#include "Settings/views/AboutPane.h"

#include "Settings/views/AboutPaneModel.h"
#include "Settings/views/SettingsForm.h"
#include "Style/SymbolIcon.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orlet {

namespace {

constexpr int iconSize = 64;

// The label is word-wrapped and centred, and screen readers announce it with its own text.
QLabel* centred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

} // namespace

AboutPane::AboutPane(AboutPaneModel model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->setSpacing(8);
    // The application's own icon (from the theme once installed, else built in); the symbol
    // where no application icon was set.
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? SymbolIcon::icon("capsule.tophalf.filled")
                           : QApplication::windowIcon();
    auto* image = new QLabel(this);
    image->setPixmap(icon.pixmap(iconSize, iconSize));
    image->setAlignment(Qt::AlignHCenter);
    image->setAccessibleName(QStringLiteral("Orlet icon"));
    layout->addWidget(image);
    QLabel* name = centred(QStringLiteral("Orlet"), this);
    QFont large = name->font();
    // Example: a 10-point default font becomes 16-point bold.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    name->setFont(large);
    layout->addWidget(name);
    QLabel* version = centred(AboutPaneModel::versionText(), this);
    // Selectable so the version and revision can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    version->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(version);
    layout->addWidget(centred(AboutPaneModel::tagline(), this));
    auto* welcome = new QPushButton(QStringLiteral("Show Welcome Again"), this);
    welcome->setAccessibleName(welcome->text());
    // Connected with this pane as context, so the handler goes away with the pane.
    connect(welcome, &QPushButton::clicked, this, [this] { model_.showWelcome(); });
    layout->addWidget(welcome, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    QLabel* credits = SettingsForm::caption(AboutPaneModel::credits(), this);
    credits->setAlignment(Qt::AlignHCenter);
    layout->addWidget(credits);
    // Keeps the column at the top when the pane is taller than its contents.
    layout->addStretch(1);
}

} // namespace orlet
