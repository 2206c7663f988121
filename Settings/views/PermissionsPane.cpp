/*
 * Builds one row per model row at construction: a title, a detail, a note, a state label, and
 * Connect and Open Settings buttons. The changing widgets are stored in `rows_` in the model's
 * order. `showRows` copies each row's state text, colour, note and button visibility onto those
 * widgets, both at construction and on `rowsChanged`. Each time the pane is shown it asks the
 * model to refresh, which signals only if a row differs. A second section binds the clipboard
 * history check box to the model in both directions, and a footer closes the form.
 */
#include "Settings/views/PermissionsPane.h"

#include "Settings/views/PermissionsPaneModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orlet {

namespace {

// Only `allowed` and `denied` get a text colour; `off` and `notAsked` get an empty style sheet,
// which leaves the palette's default colour.
QString colourOf(PermissionsPaneModel::State state) {
    switch (state) {
    case PermissionsPaneModel::State::allowed:
        return QStringLiteral("color: #2e9d48");
    case PermissionsPaneModel::State::denied:
        return QStringLiteral("color: #d93025");
    case PermissionsPaneModel::State::off:
    case PermissionsPaneModel::State::notAsked:
        break;
    }
    return {};
}

} // namespace

PermissionsPane::PermissionsPane(PermissionsPaneModel& model, QWidget* parent)
    : SettingsForm(parent), model_(model),
      clipboard_(new QCheckBox(QStringLiteral("Clipboard history"), this)) {
    QFormLayout* features = addSection();
    // Widgets are created once, so the number of rows is fixed by what the model held at
    // construction.
    for (const PermissionsPaneModel::Row& row : model_.rows()) {
        auto* box = new QWidget(this);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(heading(row.title, box));
        texts->addWidget(caption(row.detail, box));
        // The braces follow `RowWidgets`' field order: `state`, `note`, `connect`, `openSettings`.
        // The note starts as an empty caption.
        RowWidgets widgets{new QLabel(box), caption(QString(), box),
                           new QPushButton(QStringLiteral("Connect"), box),
                           new QPushButton(QStringLiteral("Open Settings"), box)};
        texts->addWidget(widgets.note);
        layout->addLayout(texts, 1);
        layout->addWidget(widgets.state);
        // Copies the feature value, because `row` refers into the model's vector, which `refresh`
        // replaces; the lambdas must not keep that reference.
        const auto feature = row.feature;
        widgets.connect->setAccessibleName(QStringLiteral("Connect %1").arg(row.title));
        widgets.openSettings->setAccessibleName(
            QStringLiteral("Open Settings for %1").arg(row.title));
        connect(widgets.connect, &QPushButton::clicked, this,
                [this, feature] { model_.connectFeature(feature); });
        connect(widgets.openSettings, &QPushButton::clicked, this,
                [this, feature] { model_.openSettings(feature); });
        layout->addWidget(widgets.connect);
        layout->addWidget(widgets.openSettings);
        rows_.push_back(widgets);
        features->addRow(box);
    }
    connect(&model_, &PermissionsPaneModel::rowsChanged, this, &PermissionsPane::showRows);
    // Fills the state labels now, because `rowsChanged` fires only on later changes.
    showRows();

    QFormLayout* clipboard = addSection();
    clipboard_->setAccessibleName(clipboard_->text());
    clipboard_->setChecked(model_.clipboardEnabled());
    // `toggled` fires only when the checked state really changes, so echoing the model's value
    // back on `clipboardEnabledChanged` writes nothing new.
    connect(clipboard_, &QCheckBox::toggled, &model_, &PermissionsPaneModel::setClipboardEnabled);
    connect(&model_, &PermissionsPaneModel::clipboardEnabledChanged, this,
            [this] { clipboard_->setChecked(model_.clipboardEnabled()); });
    clipboard->addRow(clipboard_);
    clipboard->addRow(caption(PermissionsPaneModel::clipboardCaption(), this));
    addFooter(PermissionsPaneModel::footer());
}

void PermissionsPane::showEvent(QShowEvent* event) {
    // Refreshes before the base handler, so the rows are up to date when the pane appears.
    model_.refresh();
    SettingsForm::showEvent(event);
}

void PermissionsPane::showRows() {
    const auto& rows = model_.rows();
    // Bounded by both sizes, so rows beyond the widgets built at construction are not drawn, and
    // extra widgets are left as they were.
    for (std::size_t index = 0; index < rows.size() && index < rows_.size(); ++index) {
        const PermissionsPaneModel::Row& row = rows[index];
        const RowWidgets& widgets = rows_[index];
        widgets.state->setText(row.stateText);
        widgets.state->setAccessibleName(row.stateText);
        widgets.state->setStyleSheet(colourOf(row.state));
        widgets.note->setText(row.note);
        widgets.note->setAccessibleName(row.note);
        // An empty note hides its label, so the row leaves no blank line.
        widgets.note->setVisible(!row.note.isEmpty());
        widgets.connect->setVisible(row.canConnect);
        // The button shows only while the row carries a settings command; `dropMissingPages` may
        // already have removed that command.
        widgets.openSettings->setVisible(row.openSettings.has_value());
    }
}

} // namespace orlet
