/*
 * Builds the HUD settings form: two sections of check boxes, each bound to one model switch, plus
 * a status line under the volume and brightness section. Every box reads through
 * `HUDPaneModel::value`, writes through `setValue`, and reads the model again on
 * `switchesChanged`. The status line follows `statusChanged` on its own. The "replace system" box
 * is enabled only while the show switch is on; that is set once here and then kept in step by its
 * own `switchesChanged` connection.
 */
#include "Settings/views/HUDPane.h"

#include "Settings/views/HUDPaneModel.h"
#include "Settings/views/PaneControls.h"
#include "Style/SymbolIcon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orlet {

namespace {

// The status line: a green check and its text while the keys are handled here, else the
// reason in secondary text.
class StatusLine : public QWidget {
public:
    // Holds the model by reference, so the model must outlive this line, as the pane's header also
    // requires.
    StatusLine(HUDPaneModel& model, QWidget* parent)
        : QWidget(parent), model_(model), icon_(new QLabel(this)), text_(new QLabel(this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(icon_);
        row->addWidget(text_, 1);
        text_->setWordWrap(true);
        // Refreshes on `statusChanged` only; the model emits that only when the computed status
        // actually moves.
        connect(&model, &HUDPaneModel::statusChanged, this, &StatusLine::refresh);
        // Shows the current status at once, before any signal arrives.
        refresh();
    }

private:
    void refresh() {
        const HUDPaneModel::Status status = model_.status();
        // `Hidden` hides the whole row, icon and text together; `Active` and `KeysHeldElsewhere`
        // both show it.
        setVisible(status != HUDPaneModel::Status::Hidden);
        const bool active = status == HUDPaneModel::Status::Active;
        icon_->setVisible(active);
        text_->setText(model_.statusText());
        text_->setAccessibleName(model_.statusText());
        QPalette palette = text_->palette();
        // Active text is green; the other visible state uses the palette's placeholder colour as
        // secondary text.
        const QColor colour = active ? green : palette.color(QPalette::PlaceholderText);
        palette.setColor(QPalette::WindowText, colour);
        text_->setPalette(palette);
        // Builds the tinted check once, on the first refresh that finds the status active; later
        // refreshes only toggle the icon's visibility.
        if (active && icon_->pixmap().isNull()) {
            QPixmap check = SymbolIcon::icon("checkmark.circle.fill").pixmap(16, 16);
            QPainter paint(&check);
            // `SourceIn` keeps the symbol's alpha and replaces its colour with green, so the icon
            // is tinted whatever colour the symbol was drawn in.
            paint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            paint.fillRect(check.rect(), green);
            paint.end();
            icon_->setPixmap(check);
        }
    }

    // One colour shared by every status line, for both the text and the check.
    static inline const QColor green{0x30, 0xb0, 0x50};

    HUDPaneModel& model_;
    QLabel* icon_;
    QLabel* text_;
};

} // namespace

HUDPane::HUDPane(HUDPaneModel& model, QWidget* parent) : SettingsForm(parent) {
    HUDPaneModel* m = &model;
    using Which = HUDPaneModel::Which;
    // The title comes from the model's switch table; the read and write lambdas capture `which` by
    // value, so each box stays tied to one switch.
    const auto add = [this, m](QFormLayout* section, Which which) {
        QCheckBox* box = PaneControls::toggle(
            QString::fromUtf8(HUDPaneModel::info(which).title), m, &HUDPaneModel::switchesChanged,
            [m, which] { return m->value(which); }, [m, which](bool on) { m->setValue(which, on); },
            this);
        section->addRow(box);
        return box;
    };

    QFormLayout* levels = addSection(QStringLiteral("Volume and brightness"));
    add(levels, Which::ShowHUD);
    QCheckBox* replace = add(levels, Which::ReplaceSystem);
    // Sets the starting state here, because the connection below only reacts to later changes.
    replace->setEnabled(model.replaceSystemEnabled());
    connect(m, &HUDPaneModel::switchesChanged, replace,
            [m, replace] { replace->setEnabled(m->replaceSystemEnabled()); });
    levels->addRow(new StatusLine(model, this));

    QFormLayout* alerts = addSection(QStringLiteral("Alerts"));
    add(alerts, Which::Alerts);
    add(alerts, Which::Headphones);
}

} // namespace orlet
