/*
 * Builds the shared look of every settings pane: a vertical column of framed sections that always
 * sit above a trailing stretch, plus static helpers for small captions and bold headings. Sections
 * and footers are inserted just before that stretch, so they stack in call order at the top.
 * emptyLayout clears a list's rows so it can be filled again.
 */
#include "Settings/views/SettingsForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace orlet {

// The stretch is added first and stays last; addSection and addFooter rely on it being the final
// item when they insert at count() - 1.
SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(20, 16, 20, 20);
    layout_->setSpacing(10);
    layout_->addStretch(1);
}

QFormLayout* SettingsForm::addSection(const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Before the stretch that keeps sections at the top.
    layout_->insertWidget(layout_->count() - 1, group);
    return form;
}

QLabel* SettingsForm::addFooter(const QString& text) {
    QLabel* label = caption(text, this);
    // Inserted before the stretch, so a footer lands directly under the section added just before
    // it.
    layout_->insertWidget(layout_->count() - 1, label);
    return label;
}

QLabel* SettingsForm::caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    QFont font = label->font();
    // Scales the inherited size, e.g. a 12 pt font becomes 10.2 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // The placeholder-text role gives the theme's dimmer secondary colour.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAccessibleName(text);
    return label;
}

QLabel* SettingsForm::heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

void SettingsForm::emptyLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden now because deleteLater only deletes once control returns to the event loop,
            // and the old row would otherwise stay on screen until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item; // a layout item has no parent to own it
    }
}

} // namespace orlet
