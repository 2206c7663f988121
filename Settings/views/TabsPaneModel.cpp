/*
 * Turns the Tabs pane's reads and writes into calls on the app settings, the weather service and
 * the defaults store held in the environment, and passes their change signals on as the pane's own
 * notifications. Tab order and visibility live in the settings. The city and alerts live in the
 * weather service. Units, calendar sources and owner addresses are defaults keys, and the pane
 * hears its own writes back through the store's changed signal, matched by key. Only the city
 * field keeps local state, cityText_, which reaches the weather service through submitCity or
 * endCityEditing.
 */
#include "Settings/views/TabsPaneModel.h"

#include "Platform/DefaultsStore.h"
#include "Settings/AppSettings.h"
#include "Settings/TabListModel.h"
#include "Today/ICalCalendarStore.h"
#include "Weather/WeatherService.h"

#include <QRegularExpression>

namespace orlet {

TabsPaneModel::TabsPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), cityText_(env_.weather.city()) {
    connect(&env_.settings, &AppSettings::tabOrderChanged, this, &TabsPaneModel::tabsChanged);
    connect(&env_.settings, &AppSettings::hiddenTabsChanged, this, &TabsPaneModel::tabsChanged);
    // A city set elsewhere (a URL command, the weather tab) replaces what the field shows.
    connect(&env_.weather, &WeatherService::cityChanged, this,
            [this] { setCityText(env_.weather.city()); });
    connect(&env_.weather, &WeatherService::alertsEnabledChanged, this,
            &TabsPaneModel::alertsEnabledChanged);
    // Keys other than these three are ignored. The units, source and address setters emit nothing
    // themselves; the view learns of their writes here, once the store reports them.
    connect(&env_.defaults, &DefaultsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(fahrenheitKey)) {
            emit fahrenheitChanged();
        } else if (key == QLatin1String(sourcesKey)) {
            emit calendarSourcesChanged();
        } else if (key == QLatin1String(emailsKey)) {
            emit calendarEmailsChanged();
        }
    });
}

std::vector<TabsPaneModel::TabRow> TabsPaneModel::tabRows() const {
    std::vector<TabRow> rows;
    // There is one row per tab in the stored order, hidden tabs included. A tab is visible when it
    // is absent from the hidden set.
    for (NotchTab tab : env_.settings.tabOrder()) {
        rows.push_back({tab, TabListModel::title(tab), TabListModel::symbol(tab),
                        env_.settings.hiddenTabs().count(tab) == 0});
    }
    return rows;
}

QStringList TabsPaneModel::tabOrder() const {
    return env_.settings.tabOrderNames();
}

// `to` is the tab's final index, counted after it has left its place. For order [a, b, c, d],
// moving from 0 to 2 erases a to give [b, c, d], then inserts it at 2 to give [b, c, a, d].
bool TabsPaneModel::moveTab(int from, int to) {
    std::vector<NotchTab> order = env_.settings.tabOrder();
    const int count = static_cast<int>(order.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) {
        return false;
    }
    const NotchTab moved = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    // No signal is emitted here; tabsChanged follows from the settings' tabOrderChanged, connected
    // in the constructor.
    env_.settings.setTabOrder(order);
    return true;
}

void TabsPaneModel::setTabVisible(NotchTab tab, bool visible) {
    env_.settings.setVisible(tab, visible);
    // A refused hide changes nothing in the settings, but the switch that asked must go back.
    emit tabsChanged();
}

void TabsPaneModel::setCityText(const QString& text) {
    if (text != cityText_) {
        cityText_ = text;
        emit cityTextChanged();
    }
}

void TabsPaneModel::submitCity() {
    env_.weather.setCity(cityText_);
}

// The comparison trims, so a field holding only spaces matches an empty stored city and nothing is
// written. submitCity, by contrast, writes on every call.
void TabsPaneModel::endCityEditing() {
    if (cityText_.trimmed() != env_.weather.city()) {
        env_.weather.setCity(cityText_);
    }
}

bool TabsPaneModel::fahrenheit() const {
    return env_.weather.fahrenheit();
}

void TabsPaneModel::setFahrenheit(bool fahrenheit) {
    // An unset key never compares equal to a bool, so the first choice is always written. An
    // unchanged choice skips both the write and the weather reload.
    if (env_.defaults.boolValue(QLatin1String(fahrenheitKey)) == fahrenheit) {
        return;
    }
    env_.defaults.set(QLatin1String(fahrenheitKey), fahrenheit);
    // The weather is reloaded only after the new unit is stored.
    env_.weather.reload(true);
}

bool TabsPaneModel::alertsEnabled() const {
    return env_.weather.alertsEnabled();
}

void TabsPaneModel::setAlertsEnabled(bool enabled) {
    env_.weather.setAlertsEnabled(enabled);
}

void TabsPaneModel::previewAlert(WeatherAlert::Kind kind) {
    // previewAlert is optional in the environment; when it is empty, this call does nothing.
    if (env_.previewAlert) {
        env_.previewAlert(kind);
    }
}

QStringList TabsPaneModel::calendarSources() const {
    // A missing key reads as an empty list.
    return env_.defaults.stringList(QLatin1String(sourcesKey)).value_or(QStringList());
}

std::vector<TabsPaneModel::SourceRow> TabsPaneModel::calendarSourceRows() const {
    std::vector<SourceRow> rows;
    for (const QString& entry : calendarSources()) {
        // Without a sourceFailure function, every row reports no failure.
        rows.push_back({entry, env_.sourceFailure ? env_.sourceFailure(entry) : std::nullopt});
    }
    return rows;
}

std::optional<QString> TabsPaneModel::addCalendarSource(const QString& entry) {
    const QString text = entry.trimmed();
    // locationOf yields either a location or a QString saying why the entry is refused; that
    // reason is placed in the message.
    const auto location = ICalCalendarStore::locationOf(text, env_.home);
    if (const QString* refused = std::get_if<QString>(&location)) {
        return QStringLiteral("Can't add “%1”: %2.").arg(text, *refused);
    }
    QStringList sources = calendarSources();
    // Duplicates are judged by resolved location, not by spelling, so two entries naming the same
    // place count as one. The stored entry is the trimmed text as typed.
    for (const QString& existing : sources) {
        if (ICalCalendarStore::locationOf(existing, env_.home) == location) {
            return QStringLiteral("“%1” is already in the list.").arg(text);
        }
    }
    sources.append(text);
    storeList(sourcesKey, sources);
    return std::nullopt;
}

void TabsPaneModel::removeCalendarSource(int index) {
    QStringList sources = calendarSources();
    // An out-of-range index leaves both the list and the store untouched.
    if (index >= 0 && index < sources.size()) {
        sources.removeAt(index);
        storeList(sourcesKey, sources);
    }
}

QStringList TabsPaneModel::calendarEmails() const {
    return env_.defaults.stringList(QLatin1String(emailsKey)).value_or(QStringList());
}

std::optional<QString> TabsPaneModel::addCalendarEmail(const QString& address) {
    const QString text = address.trimmed().toLower();
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    if (!shape.match(text).hasMatch()) {
        return QStringLiteral("“%1” is not an email address.").arg(address.trimmed());
    }
    QStringList emails = calendarEmails();
    if (emails.contains(text, Qt::CaseInsensitive)) {
        return QStringLiteral("“%1” is already in the list.").arg(text);
    }
    emails.append(text);
    storeList(emailsKey, emails);
    return std::nullopt;
}

void TabsPaneModel::removeCalendarEmail(int index) {
    QStringList emails = calendarEmails();
    if (index >= 0 && index < emails.size()) {
        emails.removeAt(index);
        storeList(emailsKey, emails);
    }
}

// Nothing stored changes. The signal only makes the view read calendarSourceRows again, whose
// failures come from sourceFailure.
void TabsPaneModel::calendarsRead() {
    emit calendarSourcesChanged();
}

void TabsPaneModel::storeList(const char* key, const QStringList& list) {
    env_.defaults.set(QLatin1String(key), list);
}

QString TabsPaneModel::tabsFooter() {
    return QStringLiteral("Drag to reorder. The first visible tab opens by default.");
}

QString TabsPaneModel::weatherFooter() {
    return QStringLiteral(
        "Leave the city empty to use your location. Forecasts come from Open-Meteo. Alerts check "
        "every 30 minutes for storms, hail, damaging wind, heavy rain or snow, freezing rain and "
        "extreme heat or cold in the next 3 hours.");
}

QString TabsPaneModel::calendarFooter() {
    return QStringLiteral(
        "Today shows your desktop's local calendars and these sources: .ics files and https or "
        "webcal links, fetched again every 30 minutes. Your addresses tell Orlet which invitations "
        "are yours.");
}

} // namespace orlet
