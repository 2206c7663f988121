#pragma once

#include <QWidget>

class QFormLayout;
class QLayout;
class QLabel;
class QVBoxLayout;

namespace orlet {

// A pane's grouped form: sections one under the other, each a framed group with an optional
// title, and captions under a section in the theme's secondary text. Every pane builds on this,
// so the eight look alike.
class SettingsForm : public QWidget {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the bottom; an empty title draws no header. Rows go into the layout.
    QFormLayout* addSection(const QString& title = {});
    // A caption under the last section: smaller, secondary, wrapping, links open in the browser.
    QLabel* addFooter(const QString& text);
    // A caption inside a section, under its rows.
    static QLabel* caption(const QString& text, QWidget* parent = nullptr);
    // A row's title in bold, over its caption.
    static QLabel* heading(const QString& text, QWidget* parent = nullptr);
    // Takes every row out of `layout` and deletes their widgets (a list being filled again).
    static void emptyLayout(QLayout* layout);

private:
    QVBoxLayout* layout_;
};

} // namespace orlet
