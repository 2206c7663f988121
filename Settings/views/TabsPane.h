#pragma once

#include "Settings/views/SettingsForm.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace orlet {

class TabsPaneModel;

// The Tabs pane: the tabs in their order with their switches, the weather's place, units and
// alerts, and the calendars Today reads.
class TabsPane : public SettingsForm {
    Q_OBJECT

public:
    explicit TabsPane(TabsPaneModel& model, QWidget* parent = nullptr);

    QListWidget* tabList() const { return tabs_; }
    QLineEdit* cityField() const { return city_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTabs();
    void storeTabOrder();
    void moveCurrent(int by);
    void showSources();
    void showEmails();
    void addSource(const QString& entry);

    TabsPaneModel& model_;
    QListWidget* tabs_;
    QLineEdit* city_;
    QComboBox* units_;
    QCheckBox* alerts_;
    QVBoxLayout* sources_;
    QLineEdit* newSource_;
    QLabel* sourceError_;
    QVBoxLayout* emails_;
    QLineEdit* newEmail_;
    QLabel* emailError_;
    bool showing_ = false;
};

} // namespace orlet
