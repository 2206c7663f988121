#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <functional>

namespace orlet::PaneControls {

// A switch that writes at once when the user flips it and shows `read()` again whenever
// `changed` comes from `source`, so a change made elsewhere shows while the pane is open.
template <typename Source, typename Signal>
QCheckBox* toggle(const QString& text, Source* source, Signal changed, std::function<bool()> read,
                  std::function<void(bool)> write, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setAccessibleName(text);
    box->setChecked(read());
    QObject::connect(box, &QCheckBox::clicked, box, [box, read, write](bool on) {
        write(on);
        // A refused change shows what really holds.
        const QSignalBlocker quiet(box);
        box->setChecked(read());
    });
    QObject::connect(source, changed, box, [box, read] {
        const QSignalBlocker quiet(box);
        box->setChecked(read());
    });
    return box;
}

// A drop-down of `titles` that writes the chosen index at once and follows `changed`.
template <typename Source, typename Signal>
QComboBox* picker(const QString& name, const QStringList& titles, Source* source, Signal changed,
                  std::function<int()> read, std::function<void(int)> write, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(titles);
    box->setAccessibleName(name);
    box->setCurrentIndex(read());
    QObject::connect(box, &QComboBox::activated, box, [write](int index) { write(index); });
    QObject::connect(source, changed, box, [box, read] {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(read());
    });
    return box;
}

} // namespace orlet::PaneControls
