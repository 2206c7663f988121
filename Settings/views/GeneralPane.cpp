/*
 * Builds the General pane in three sections. Each switch is a PaneControls::toggle wired to a
 * model getter, setter and notify signal. Both notch switches share notchChanged, so either change
 * makes both re-read. The hover delay is a slider paired with a label, and both follow the model
 * when the delay changes elsewhere.
 */
#include "Settings/views/GeneralPane.h"

#include "Settings/views/GeneralPaneModel.h"
#include "Settings/views/PaneControls.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace orlet {

using PaneControls::toggle;

GeneralPane::GeneralPane(GeneralPaneModel& model, QWidget* parent) : SettingsForm(parent) {
    // The lambdas below capture this pointer, not a copy of the model.
    GeneralPaneModel* m = &model;

    QFormLayout* start = addSection();
    start->addRow(toggle(
        QStringLiteral("Open Orlet at login"), m, &GeneralPaneModel::launchAtLoginChanged,
        [m] { return m->launchAtLogin(); }, [m](bool on) { m->setLaunchAtLogin(on); }, this));
    start->addRow(toggle(
        QStringLiteral("Show the menu bar icon"), m, &GeneralPaneModel::showMenuBarIconChanged,
        [m] { return m->showMenuBarIcon(); }, [m](bool on) { m->setShowMenuBarIcon(on); }, this));
    start->addRow(
        caption(QStringLiteral("Settings stay reachable from the gear in the open notch."), this));

    QFormLayout* notch = addSection(QStringLiteral("Notch"));
    notch->addRow(toggle(
        QStringLiteral("Show on all displays"), m, &GeneralPaneModel::notchChanged,
        [m] { return m->showOnAllDisplays(); }, [m](bool on) { m->setShowOnAllDisplays(on); },
        this));

    auto* hover = new QWidget(this);
    auto* row = new QHBoxLayout(hover);
    row->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, hover);
    // One position per 50 ms: the slider cannot produce anything in between.
    slider->setRange(0, GeneralPaneModel::hoverSteps);
    slider->setSingleStep(1);
    // A page step moves two positions, i.e. 100 ms.
    slider->setPageStep(2);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFixedWidth(160);
    // Set before valueChanged is connected, so the initial value isn't written back.
    slider->setValue(model.hoverStep());
    slider->setAccessibleName(QStringLiteral("Open after hovering"));
    auto* value = new QLabel(model.hoverDelayText(), hover);
    value->setFixedWidth(56);
    value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAccessibleName(QStringLiteral("Hover delay"));
    row->addWidget(slider);
    row->addWidget(value);
    row->addStretch(1);
    // Each slider move writes the delay; the model's signal then updates the label.
    connect(slider, &QSlider::valueChanged, m, [m](int step) { m->setHoverStep(step); });
    // The label is the context object, so the connection ends with it.
    connect(m, &GeneralPaneModel::hoverDelayChanged, value, [m, slider, value] {
        // Blocked so that moving the slider to match the model doesn't write back. Otherwise a
        // stored 175 ms (3.5 steps, rounded to 4) would be overwritten with 200.
        const QSignalBlocker quiet(slider);
        slider->setValue(m->hoverStep());
        value->setText(m->hoverDelayText());
    });
    notch->addRow(QStringLiteral("Open after hovering"), hover);

    QFormLayout* testing = addSection(QStringLiteral("Testing"));
    testing->addRow(toggle(
        QStringLiteral("Demo live activity"), m, &GeneralPaneModel::notchChanged,
        [m] { return m->demoLiveActivity(); }, [m](bool on) { m->setDemoLiveActivity(on); }, this));
}

} // namespace orlet
