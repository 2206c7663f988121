/*
 * Builds the Connections pane's widgets once from the model and keeps them current from the
 * model's signals. The constructor makes one row per connector and stores each row's widgets in
 * connectors_ in the same order as model_.connectors(), so showConnectors can pair them by index.
 * The app list is instead torn down and rebuilt on each knownAppsChanged. Clicks go straight to
 * the model, and the model's change signals drive the redraw. Each time the pane is shown, it
 * first asks the model to re-read the tools' files.
 */
#include "Settings/views/ConnectionsPane.h"

#include "Settings/views/ConnectionsPaneModel.h"
#include "Style/SymbolIcon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orlet {

namespace {

// Style sheets for the "Connected" word and for a failed note.
constexpr const char* green = "color: #2e9d48";
constexpr const char* red = "color: #d93025";

// A square icon at a fixed size, so the label neither stretches nor shrinks in its row.
QLabel* iconLabel(const QIcon& icon, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The symbol in one colour, as the status word beside it.
QLabel* tintedIcon(const QIcon& icon, int size, const QColor& colour, QWidget* parent) {
    QPixmap pixmap = icon.pixmap(size, size);
    QPainter painter(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so the symbol's shape comes out
    // solid in the one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

} // namespace

ConnectionsPane::ConnectionsPane(ConnectionsPaneModel& model, QWidget* parent)
    : SettingsForm(parent), model_(model), apps_(new QVBoxLayout), status_(new QLabel(this)) {
    // A column of its own: a form's spanning rows keep wrapped text at its narrowest.
    auto* tools = new QVBoxLayout;
    addSection(QStringLiteral("Connect your tools"))->addRow(tools);
    // Rows are built in the model's order; showConnectors relies on connectors_ keeping that same
    // order.
    for (const ConnectionsPaneModel::ConnectorRow& row : model_.connectors()) {
        auto* box = new QWidget(this);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(heading(row.title, box));
        texts->addWidget(caption(row.detail, box));
        // The brace order must follow ConnectorWidgets' fields: toggle, absence, check, connected,
        // changes, note. check stays null here and is created just below.
        ConnectorWidgets widgets{new QCheckBox(box),
                                 caption(QString(), box),
                                 nullptr,
                                 new QLabel(QStringLiteral("Connected"), box),
                                 caption(QString(), box),
                                 caption(QString(), box)};
        // One piece, shown or hidden whole: a line of hidden wrapping labels narrows the row.
        auto* connectedRow = new QWidget(box);
        auto* connectedLine = new QHBoxLayout(connectedRow);
        connectedLine->setContentsMargins(0, 0, 0, 0);
        connectedLine->setSpacing(4);
        widgets.check = tintedIcon(SymbolIcon::icon("checkmark.circle.fill"), 14,
                                   QColor(0x2e, 0x9d, 0x48), connectedRow);
        // Moved into connectedRow so the check, the word and the changes caption sit on one line.
        widgets.connected->setParent(connectedRow);
        widgets.changes->setParent(connectedRow);
        widgets.connected->setStyleSheet(QString::fromLatin1(green));
        widgets.connected->setAccessibleName(QStringLiteral("Connected"));
        connectedLine->addWidget(widgets.check);
        connectedLine->addWidget(widgets.connected);
        connectedLine->addWidget(widgets.changes, 1);
        texts->addWidget(widgets.absence);
        texts->addWidget(connectedRow);
        texts->addWidget(widgets.note);
        layout->addLayout(texts, 1);
        widgets.toggle->setAccessibleName(row.title);
        layout->addWidget(widgets.toggle);
        // Copied so the lambda holds the connector by value and doesn't depend on the loop's row.
        const Connector connector = row.connector;
        connect(widgets.toggle, &QCheckBox::clicked, this,
                [this, connector](bool on) { model_.setConnected(connector, on); });
        connectors_.push_back(widgets);
        tools->addWidget(box);
    }
    addFooter(ConnectionsPaneModel::connectorsFooter());
    // Connected before the first showConnectors call, which fills in the initial state.
    connect(&model_, &ConnectionsPaneModel::connectorsChanged, this,
            &ConnectionsPane::showConnectors);
    showConnectors();

    QFormLayout* apps = addSection(QStringLiteral("Apps allowed to show activities"));
    // A bare layout placed as one form row; showApps refills it.
    apps->addRow(apps_);
    connect(&model_, &ConnectionsPaneModel::knownAppsChanged, this, &ConnectionsPane::showApps);
    showApps();

    QFormLayout* api = addSection(QStringLiteral("Local API"));
    api->addRow(QStringLiteral("Status"), status_);
    // Called once now and then on every listening change; the accessible name follows the shown
    // text.
    const auto showStatus = [this] {
        status_->setText(model_.isListening() ? QStringLiteral("Listening")
                                              : QStringLiteral("Not listening"));
        status_->setAccessibleName(status_->text());
    };
    showStatus();
    connect(&model_, &ConnectionsPaneModel::isListeningChanged, this, showStatus);
    // An empty helper path shows a note instead of a blank value.
    for (const auto& [label, text] :
         {std::pair{QStringLiteral("Socket"), model_.socketPath()},
          std::pair{QStringLiteral("Command-line tool"),
                    model_.helperPath().isEmpty() ? QStringLiteral("Not part of this build")
                                                  : model_.helperPath()}}) {
        auto* value = new QLabel(text, this);
        // Selectable so the paths can be copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setAccessibleName(label);
        value->setAccessibleDescription(text);
        api->addRow(label, value);
    }
    addFooter(ConnectionsPaneModel::apiFooter());
}

void ConnectionsPane::showEvent(QShowEvent* event) {
    // Refreshed before the base handler, so rows are current as the pane appears; the model emits
    // connectorsChanged only if something differs.
    model_.refresh();
    SettingsForm::showEvent(event);
}

void ConnectionsPane::showConnectors() {
    const auto& rows = model_.connectors();
    // Bounded by both sizes, so a model with a different number of rows than were built never
    // indexes past connectors_.
    for (std::size_t index = 0; index < rows.size() && index < connectors_.size(); ++index) {
        const auto& row = rows[index];
        const ConnectorWidgets& widgets = connectors_[index];
        widgets.toggle->setChecked(row.connected);
        widgets.toggle->setEnabled(row.enabled);
        widgets.absence->setText(row.absence);
        widgets.absence->setAccessibleName(row.absence);
        widgets.absence->setVisible(!row.absence.isEmpty());
        widgets.connected->setVisible(row.connected);
        // The check's parent is connectedRow, so this shows or hides the whole connected line at
        // once.
        widgets.check->parentWidget()->setVisible(row.connected);
        widgets.changes->setText(row.changes);
        widgets.changes->setAccessibleName(row.changes);
        widgets.changes->setVisible(row.connected);
        // No note gives an empty, hidden label; the red style applies only when the last switch
        // failed.
        widgets.note->setText(row.note.value_or(QString()));
        widgets.note->setAccessibleName(row.note.value_or(QString()));
        widgets.note->setStyleSheet(row.failed ? QString::fromLatin1(red) : QString());
        widgets.note->setVisible(row.note.has_value());
    }
}

void ConnectionsPane::showApps() {
    // Every call starts from an emptied layout and rebuilds all rows, rather than updating them in
    // place.
    emptyLayout(apps_);
    const auto apps = model_.knownApps();
    // With no apps, a single caption is shown and no rows are built.
    if (apps.empty()) {
        apps_->addWidget(caption(ConnectionsPaneModel::noAppsText()));
        return;
    }
    for (const ConnectionsPaneModel::AppRow& app : apps) {
        // Created without a parent; adding it to apps_ places it under the layout's widget.
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // Apps with an icon name use the theme icon, falling back to a dashed app symbol. Apps
        // without one are command-line clients and get the terminal symbol.
        const QIcon icon = app.icon ? QIcon::fromTheme(*app.icon, SymbolIcon::icon("app.dashed"))
                                    : SymbolIcon::icon("terminal");
        layout->addWidget(iconLabel(icon, 22, row));
        auto* name = new QLabel(app.name, row);
        layout->addWidget(name, 1);
        auto* allowed = new QCheckBox(row);
        allowed->setChecked(app.allowed);
        allowed->setAccessibleName(QStringLiteral("Allow %1").arg(app.name));
        // Copied so both lambdas keep the id after the local vector goes away.
        const std::string id = app.id;
        connect(allowed, &QCheckBox::clicked, this,
                [this, id](bool on) { model_.setAllowed(id, on); });
        layout->addWidget(allowed);
        auto* forget = new QToolButton(row);
        forget->setIcon(SymbolIcon::icon("trash"));
        forget->setToolTip(ConnectionsPaneModel::forgetHelp());
        forget->setAccessibleName(QStringLiteral("Forget %1").arg(app.name));
        connect(forget, &QToolButton::clicked, this, [this, id] { model_.forget(id); });
        layout->addWidget(forget);
        apps_->addWidget(row);
    }
}

} // namespace orlet
