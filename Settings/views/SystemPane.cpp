/*
 * Lays out the System pane from a SystemPaneModel in two sections and a footer. The first has one
 * toggle per statistic; the second has the sampling-interval picker and the closed-notch CPU
 * toggle. Each control gets a getter, a setter and the model's change signal, so the control and
 * the settings stay in step.
 */
#include "Settings/views/SystemPane.h"

#include "Settings/views/PaneControls.h"
#include "Settings/views/SystemPaneModel.h"

#include <QFormLayout>

namespace orlet {

using PaneControls::toggle;

SystemPane::SystemPane(SystemPaneModel& model, QWidget* parent) : SettingsForm(parent) {
    // A raw pointer so the lambdas can capture it by value; it is only valid while the model
    // outlives the pane.
    SystemPaneModel* m = &model;

    QFormLayout* shown = addSection(QStringLiteral("Show in the System tab"));
    // The lambdas capture `stat` by value, so each toggle keeps its own statistic after the loop
    // moves on.
    for (const AppSettings::Stat stat : allStats) {
        shown->addRow(toggle(
            SystemPaneModel::title(stat), m, &SystemPaneModel::statsChanged,
            [m, stat] { return m->isShown(stat); }, [m, stat](bool on) { m->setShown(stat, on); },
            this));
    }

    QFormLayout* sampling = addSection();
    // Titles are listed in intervals() order, so a picker index is the same index into intervals()
    // that the model reads and writes.
    QStringList titles;
    for (const SystemPaneModel::Interval& interval : SystemPaneModel::intervals()) {
        titles << QString::fromUtf8(interval.title);
    }
    sampling->addRow(QStringLiteral("Update every"),
                     PaneControls::picker(
                         QStringLiteral("Update every"), titles, m,
                         &SystemPaneModel::intervalChanged, [m] { return m->intervalIndex(); },
                         [m](int index) { m->setIntervalIndex(index); }, this));
    sampling->addRow(toggle(
        QStringLiteral("Show CPU on the closed notch"), m, &SystemPaneModel::pinCPUChanged,
        [m] { return m->pinCPU(); }, [m](bool on) { m->setPinCPU(on); }, this));

    addFooter(QStringLiteral(
        "Stats are only sampled while the notch is open. A CPU readout on the closed notch "
        "samples every 5 seconds, and only when nothing else (music, timer) is showing."));
}

} // namespace orlet
