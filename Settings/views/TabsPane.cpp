/*
 * Builds the Tabs pane from a TabsPaneModel: a reorderable, checkable list of notch tabs; the
 * weather's city, units and alerts with preview buttons; and lists of calendar sources and
 * addresses. Edits go to the model, and the model's change signals rebuild or resync the widgets.
 * The tab list and both entry lists are rebuilt from scratch on each change. The showing_ flag
 * keeps the list's own rebuild from being read back as user edits. Adding an entry goes through
 * the model, which either accepts it or returns a refusal message shown under the field.
 */
#include "Settings/views/TabsPane.h"

#include "Settings/views/TabsPaneModel.h"
#include "Style/SymbolIcon.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orlet {

namespace {

// A fixed height, so the list keeps its size and scrolls rather than growing with the number of
// tabs.
constexpr int tabListHeight = 182;

// Under a list of entries: the field, its button and where a refusal is said.
QWidget* adder(QLineEdit* field, QPushButton* add, QLabel* error, QWidget* extra = nullptr) {
    // Made without a parent; the form row it is added to takes it over.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(add);
    if (extra != nullptr) {
        row->addWidget(extra);
    }
    layout->addLayout(row);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #d93025"));
    // Stays hidden until say() is given a refusal.
    error->hide();
    layout->addWidget(error);
    return box;
}

// An empty optional clears and hides the label; a message sets both its visible text and its
// accessible name.
void say(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setAccessibleName(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// One entry of a list: its text, a line under it when it has a problem, and a remove button.
QWidget* entryRow(const QString& text, const std::optional<QString>& problem,
                  std::function<void()> remove) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(text);
    texts->addWidget(label);
    // An entry that has a problem gets a second line under it with the problem text.
    if (problem) {
        auto* failure = SettingsForm::caption(*problem);
        failure->setStyleSheet(QStringLiteral("color: #d93025"));
        texts->addWidget(failure);
    }
    layout->addLayout(texts, 1);
    auto* removeButton = new QToolButton;
    removeButton->setIcon(SymbolIcon::icon("trash"));
    removeButton->setToolTip(QStringLiteral("Remove"));
    removeButton->setAccessibleName(QStringLiteral("Remove %1").arg(text));
    // The row is the connection's context, so the remove callback is dropped once emptyLayout
    // deletes the row.
    QObject::connect(removeButton, &QToolButton::clicked, row, std::move(remove));
    layout->addWidget(removeButton, 0, Qt::AlignTop);
    return row;
}

} // namespace

TabsPane::TabsPane(TabsPaneModel& model, QWidget* parent)
    : SettingsForm(parent), model_(model), tabs_(new QListWidget(this)), city_(new QLineEdit(this)),
      units_(new QComboBox(this)),
      alerts_(new QCheckBox(QStringLiteral("Severe weather alerts on the notch"), this)),
      sources_(new QVBoxLayout), newSource_(new QLineEdit(this)), sourceError_(new QLabel(this)),
      emails_(new QVBoxLayout), newEmail_(new QLineEdit(this)), emailError_(new QLabel(this)) {
    // The tabs: drag a row, or move the selected one with the buttons or Alt+Up/Down.
    QFormLayout* tabsSection = addSection();
    tabs_->setAccessibleName(QStringLiteral("Tabs"));
    // The list is given a fixed height.
    tabs_->setFixedHeight(tabListHeight);
    // InternalMove lets rows be dragged only within this list; the resulting rowsMoved is handled
    // below.
    tabs_->setDragDropMode(QAbstractItemView::InternalMove);
    tabs_->setDefaultDropAction(Qt::MoveAction);
    tabs_->setIconSize(QSize(20, 20));
    // Routes key presses through eventFilter for Alt+Up/Down.
    tabs_->installEventFilter(this);
    tabsSection->addRow(tabs_);
    auto* moves = new QHBoxLayout;
    // Each button moves the current tab by its offset: -1 for Move Up, +1 for Move Down.
    for (const auto& [title, by] : {std::pair{"Move Up", -1}, std::pair{"Move Down", 1}}) {
        auto* button = new QPushButton(QString::fromLatin1(title), this);
        button->setAccessibleName(QString::fromLatin1(title));
        connect(button, &QPushButton::clicked, this, [this, by = by] { moveCurrent(by); });
        moves->addWidget(button);
    }
    moves->addStretch(1);
    tabsSection->addRow(moves);
    addFooter(TabsPaneModel::tabsFooter());
    // storeTabOrder can lead to a rebuild of this same list, so it is queued until the
    // drag-and-drop code has returned.
    connect(tabs_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // After the view has finished with the drop.
        QTimer::singleShot(0, this, &TabsPane::storeTabOrder);
    });
    // setCheckState inside showTabs also emits itemChanged; showing_ skips those, so only a user's
    // click writes visibility.
    connect(tabs_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!showing_) {
            // The raw tab name kept in UserRole identifies the tab; an unknown name gives no tab
            // and is ignored.
            const auto tab = notchTabFromRaw(item->data(Qt::UserRole).toString().toStdString());
            if (tab) {
                model_.setTabVisible(*tab, item->checkState() == Qt::Checked);
            }
        }
    });
    connect(&model_, &TabsPaneModel::tabsChanged, this, &TabsPane::showTabs);
    showTabs();

    // The weather.
    QFormLayout* weather = addSection(QStringLiteral("Weather"));
    city_->setPlaceholderText(QStringLiteral("Current location"));
    city_->setAccessibleName(QStringLiteral("City"));
    city_->setText(model_.cityText());
    // textEdited fires only for user typing, not for setText, so the resync below does not feed
    // back into the model.
    connect(city_, &QLineEdit::textEdited, &model_, &TabsPaneModel::setCityText);
    connect(city_, &QLineEdit::returnPressed, &model_, &TabsPaneModel::submitCity);
    connect(city_, &QLineEdit::editingFinished, &model_, &TabsPaneModel::endCityEditing);
    // Skips setText when the text already matches, so echoing the user's own edit does not reset
    // the cursor or the undo history.
    connect(&model_, &TabsPaneModel::cityTextChanged, this, [this] {
        if (city_->text() != model_.cityText()) {
            city_->setText(model_.cityText());
        }
    });
    weather->addRow(QStringLiteral("City"), city_);
    // Index 0 is Celsius and index 1 Fahrenheit, matching the checks below.
    units_->addItems({QStringLiteral("°C"), QStringLiteral("°F")});
    units_->setAccessibleName(QStringLiteral("Units"));
    units_->setCurrentIndex(model_.fahrenheit() ? 1 : 0);
    // activated fires only on a user choice, so setting the index from the model does not write
    // back.
    connect(units_, &QComboBox::activated, this,
            [this](int index) { model_.setFahrenheit(index == 1); });
    connect(&model_, &TabsPaneModel::fahrenheitChanged, this,
            [this] { units_->setCurrentIndex(model_.fahrenheit() ? 1 : 0); });
    weather->addRow(QStringLiteral("Units"), units_);
    alerts_->setAccessibleName(alerts_->text());
    alerts_->setChecked(model_.alertsEnabled());
    // toggled also fires for setChecked from the model, but only when the state actually changes,
    // so the round trip stops after one pass.
    connect(alerts_, &QCheckBox::toggled, &model_, &TabsPaneModel::setAlertsEnabled);
    connect(&model_, &TabsPaneModel::alertsEnabledChanged, this,
            [this] { alerts_->setChecked(model_.alertsEnabled()); });
    weather->addRow(alerts_);
    auto* previews = new QHBoxLayout;
    previews->setSpacing(4);
    // One preview button per alert kind, each asking the model to show that kind of alert.
    for (WeatherAlert::Kind kind : WeatherAlert::allKinds) {
        auto* button = new QToolButton(this);
        button->setIcon(SymbolIcon::icon(WeatherAlert::symbol(kind).toStdString()));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(WeatherAlert::title(kind));
        button->setAccessibleName(WeatherAlert::title(kind));
        connect(button, &QToolButton::clicked, this, [this, kind] { model_.previewAlert(kind); });
        previews->addWidget(button);
    }
    previews->addStretch(1);
    weather->addRow(QStringLiteral("Preview"), previews);
    addFooter(TabsPaneModel::weatherFooter());

    // The calendars.
    QFormLayout* calendars = addSection(QStringLiteral("Calendars"));
    // The QVBoxLayout has no parent; this form row takes ownership, and showSources refills it.
    calendars->addRow(sources_);
    newSource_->setPlaceholderText(QStringLiteral("An .ics file or an https or webcal link"));
    newSource_->setAccessibleName(QStringLiteral("New calendar"));
    auto* addSourceButton = new QPushButton(QStringLiteral("Add"), this);
    addSourceButton->setAccessibleName(QStringLiteral("Add calendar"));
    auto* chooseFile = new QPushButton(QStringLiteral("Choose File…"), this);
    chooseFile->setAccessibleName(chooseFile->text());
    calendars->addRow(adder(newSource_, addSourceButton, sourceError_, chooseFile));
    connect(addSourceButton, &QPushButton::clicked, this,
            [this] { addSource(newSource_->text()); });
    connect(newSource_, &QLineEdit::returnPressed, this, [this] { addSource(newSource_->text()); });
    connect(chooseFile, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Choose a Calendar"), QString(),
                                         QStringLiteral("Calendars (*.ics);;All files (*)"));
        // An empty name means the dialog was cancelled, so nothing is added.
        if (!file.isEmpty()) {
            addSource(file);
        }
    });
    calendars->addRow(new QLabel(QStringLiteral("Your addresses"), this));
    calendars->addRow(emails_);
    newEmail_->setPlaceholderText(QStringLiteral("name@example.com"));
    newEmail_->setAccessibleName(QStringLiteral("New address"));
    auto* addEmailButton = new QPushButton(QStringLiteral("Add"), this);
    addEmailButton->setAccessibleName(QStringLiteral("Add address"));
    calendars->addRow(adder(newEmail_, addEmailButton, emailError_));
    // The model returns a refusal message or nothing; the field is cleared only on success, so a
    // refused address stays there to be corrected.
    const auto addEmail = [this] {
        const auto refused = model_.addCalendarEmail(newEmail_->text());
        say(emailError_, refused);
        if (!refused) {
            newEmail_->clear();
        }
    };
    connect(addEmailButton, &QPushButton::clicked, this, addEmail);
    connect(newEmail_, &QLineEdit::returnPressed, this, addEmail);
    addFooter(TabsPaneModel::calendarFooter());
    connect(&model_, &TabsPaneModel::calendarSourcesChanged, this, &TabsPane::showSources);
    connect(&model_, &TabsPaneModel::calendarEmailsChanged, this, &TabsPane::showEmails);
    // Fills both lists once now; the model's signals refill them after that.
    showSources();
    showEmails();
}

void TabsPane::showTabs() {
    // Raised for the whole rebuild so the itemChanged handler ignores the items being created.
    showing_ = true;
    // The current row is kept across clear() and restored after the refill; -1 stays with no
    // current row.
    const int current = tabs_->currentRow();
    tabs_->clear();
    for (const TabsPaneModel::TabRow& row : model_.tabRows()) {
        auto* item = new QListWidgetItem(SymbolIcon::icon(row.symbol.toStdString()), row.title);
        item->setData(Qt::UserRole, QString::fromLatin1(rawValue(row.tab).data()));
        // Items can be checked and dragged but not edited; dropping happens only between items.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(row.visible ? Qt::Checked : Qt::Unchecked);
        tabs_->addItem(item);
    }
    tabs_->setCurrentRow(current);
    showing_ = false;
}

void TabsPane::storeTabOrder() {
    // Read first: every move rebuilds the list from the settings.
    QStringList wanted;
    for (int row = 0; row < tabs_->count(); ++row) {
        wanted << tabs_->item(row)->data(Qt::UserRole).toString();
    }
    for (int row = 0; row < wanted.size(); ++row) {
        // The order is read again on each pass because every earlier moveTab has changed it.
        const auto from = model_.tabOrder().indexOf(wanted[row]);
        if (from >= 0 && from != row) {
            model_.moveTab(static_cast<int>(from), row);
        }
    }
}

void TabsPane::moveCurrent(int by) {
    const int row = tabs_->currentRow();
    // Tries the move only when a row is current; the selection follows the tab only if the model
    // accepted the move.
    if (row >= 0 && model_.moveTab(row, row + by)) {
        tabs_->setCurrentRow(row + by);
    }
}

bool TabsPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Alt alone counts; with any other modifier the key goes on to the list's normal
        // handling.
        if (key->modifiers() == Qt::AltModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveCurrent(key->key() == Qt::Key_Up ? -1 : 1);
            // Consumed, so the list does not also move its current item up or down.
            return true;
        }
    }
    return SettingsForm::eventFilter(watched, event);
}

void TabsPane::addSource(const QString& entry) {
    const auto refused = model_.addCalendarSource(entry);
    // The same accept-or-refuse handling as addEmail: a refusal appears under the field and the
    // entry is kept.
    say(sourceError_, refused);
    if (!refused) {
        newSource_->clear();
    }
}

void TabsPane::showSources() {
    // Old rows are removed and deleted before the refill, so entries do not pile up.
    emptyLayout(sources_);
    const auto rows = model_.calendarSourceRows();
    if (rows.empty()) {
        // A placeholder caption when there are no sources; the address list shows none when it is
        // empty.
        sources_->addWidget(caption(QStringLiteral("No calendars added.")));
    }
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const auto& row = rows[static_cast<std::size_t>(index)];
        sources_->addWidget(entryRow(row.entry, row.failure,
                                     [this, index] { model_.removeCalendarSource(index); }));
    }
}

void TabsPane::showEmails() {
    emptyLayout(emails_);
    const QStringList emails = model_.calendarEmails();
    for (int index = 0; index < emails.size(); ++index) {
        // Addresses have no problem line, so every row shows only its text and remove button.
        emails_->addWidget(entryRow(emails[index], std::nullopt,
                                    [this, index] { model_.removeCalendarEmail(index); }));
    }
}

} // namespace orlet
