#pragma once

#include "Platform/NotchTab.h"
#include "Platform/WeatherAlert.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

class AppSettings;
class DefaultsStore;
class WeatherService;

// What the Tabs pane shows and writes: the tabs' order and visibility, the weather's city, units
// and alerts, and the calendar sources and owner addresses the calendar reads.
class TabsPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QStringList tabOrder READ tabOrder NOTIFY tabsChanged) ///< raw tab names in the user's order
    Q_PROPERTY(QString cityText READ cityText WRITE setCityText NOTIFY cityTextChanged) ///< the city field as typed; "" means the location
    Q_PROPERTY(bool fahrenheit READ fahrenheit WRITE setFahrenheit NOTIFY fahrenheitChanged) ///< the units picker: false °C, true °F
    Q_PROPERTY(bool alertsEnabled READ alertsEnabled WRITE setAlertsEnabled NOTIFY alertsEnabledChanged) ///< severe weather alerts on the notch
    Q_PROPERTY(QStringList calendarSources READ calendarSources NOTIFY calendarSourcesChanged) ///< "calendar.sources" as stored
    Q_PROPERTY(QStringList calendarEmails READ calendarEmails NOTIFY calendarEmailsChanged) ///< "calendar.emails" as stored
    // clang-format on

public:
    struct Environment {
        AppSettings& settings;
        WeatherService& weather;
        DefaultsStore& defaults;
        // The user's home, for "~/" in calendar files.
        QString home;
        // Why the calendar a "calendar.sources" entry names could not be read; none when it reads.
        std::function<std::optional<QString>(const QString& entry)> sourceFailure;
        // Shows a sample alert of this kind in the notch.
        std::function<void(WeatherAlert::Kind)> previewAlert;
    };

    struct TabRow {
        NotchTab tab = NotchTab::media;
        QString title;
        QString symbol;
        bool visible = true;
        bool operator==(const TabRow&) const = default;
    };

    struct SourceRow {
        QString entry;
        std::optional<QString> failure;
        bool operator==(const SourceRow&) const = default;
    };

    static constexpr const char* sourcesKey = "calendar.sources";
    static constexpr const char* emailsKey = "calendar.emails";
    static constexpr const char* fahrenheitKey = "weather.fahrenheit";

    explicit TabsPaneModel(Environment environment, QObject* parent = nullptr);

    // Tabs.
    std::vector<TabRow> tabRows() const;
    QStringList tabOrder() const;
    // Moves the row at `from` to `to`; false when either is out of range or they are equal.
    bool moveTab(int from, int to);
    // Hiding the last visible tab is refused; the row then stays on.
    void setTabVisible(NotchTab tab, bool visible);

    // Weather.
    QString cityText() const { return cityText_; }
    // Edits the field only; nothing is stored.
    void setCityText(const QString& text);
    // Return in the field: the text becomes the weather's city, "" the location.
    void submitCity();
    // The field lost focus: stored only when it differs from the stored city.
    void endCityEditing();
    bool fahrenheit() const;
    void setFahrenheit(bool fahrenheit);
    bool alertsEnabled() const;
    void setAlertsEnabled(bool enabled);
    void previewAlert(WeatherAlert::Kind kind);

    // Calendars.
    QStringList calendarSources() const;
    std::vector<SourceRow> calendarSourceRows() const;
    // Adds a file path ("~/" allowed), a file: URL or an https/webcal link; the reason when
    // refused.
    std::optional<QString> addCalendarSource(const QString& entry);
    void removeCalendarSource(int index);
    QStringList calendarEmails() const;
    // Adds an address, lower-cased; the reason when refused.
    std::optional<QString> addCalendarEmail(const QString& address);
    void removeCalendarEmail(int index);

    // The store read its calendars again: the errors may have changed.
    void calendarsRead();

    static QString tabsFooter();
    static QString weatherFooter();
    static QString calendarFooter();

signals:
    void tabsChanged();
    void cityTextChanged();
    void fahrenheitChanged();
    void alertsEnabledChanged();
    void calendarSourcesChanged();
    void calendarEmailsChanged();

private:
    void storeList(const char* key, const QStringList& list);

    Environment env_;
    QString cityText_;
};

} // namespace orlet
