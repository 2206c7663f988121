#pragma once

#include "Platform/Clock.h"
#include "Weather/WeatherFormat.h"
#include "Weather/views/HourListModel.h"

#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class LocationSettings;
class WeatherService;

// The weather tab's face of the weather service: what it shows, as texts and symbols, and what
// its prompt's button does.
class WeatherViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")

    Q_PROPERTY(orlet::WeatherViewModel::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(orlet::WeatherViewModel::Face face READ face NOTIFY faceChanged)
    // The prompt, while there is no report.
    Q_PROPERTY(QString promptText READ promptText NOTIFY statusChanged)     ///< "" without one
    Q_PROPERTY(QString promptButton READ promptButton NOTIFY statusChanged) ///< "" for none
    Q_PROPERTY(bool hasPromptButton READ hasPromptButton NOTIFY statusChanged)
    // The report; empty texts while there is none.
    Q_PROPERTY(QString temperature READ temperature NOTIFY reportChanged) ///< "21°"
    Q_PROPERTY(QString conditionSymbol READ conditionSymbol NOTIFY reportChanged)
    Q_PROPERTY(QString conditionTitle READ conditionTitle NOTIFY reportChanged)
    Q_PROPERTY(QString placeName READ placeName NOTIFY reportChanged)
    Q_PROPERTY(bool placeIsLocated READ placeIsLocated NOTIFY reportChanged) ///< no city typed
    Q_PROPERTY(QString highLow READ highLow NOTIFY reportChanged)            ///< "H 21°  L 12°"
    Q_PROPERTY(QString feelsLike READ feelsLike NOTIFY reportChanged)        ///< "Feels 19°"
    Q_PROPERTY(QString wind READ wind NOTIFY reportChanged)                  ///< "" when unknown
    Q_PROPERTY(bool hasWind READ hasWind NOTIFY reportChanged)
    Q_PROPERTY(QString sunSymbol READ sunSymbol NOTIFY sunChanged) ///< "" for none
    Q_PROPERTY(QString sunTime READ sunTime NOTIFY sunChanged)
    Q_PROPERTY(bool hasSun READ hasSun NOTIFY sunChanged)
    Q_PROPERTY(orlet::HourListModel* hours READ hours CONSTANT)

public:
    // The service's status, as QML spells it.
    enum class Status { Idle, Loading, NeedsLocation, LocationDenied, Failed };
    Q_ENUM(Status)

    // What the tab shows: the report, the loading placeholder, or a prompt with a button.
    enum class Face { Report, Placeholder, Prompt };
    Q_ENUM(Face)

    struct Environment {
        WeatherService& service;
        Clock& clock;
        LocationSettings& locationSettings;
        QLocale locale;
        QTimeZone timeZone;
    };

    explicit WeatherViewModel(Environment environment, QObject* parent = nullptr);

    Status status() const;
    Face face() const;
    QString promptText() const;
    QString promptButton() const;
    bool hasPromptButton() const { return !promptButton().isEmpty(); }

    QString temperature() const;
    QString conditionSymbol() const;
    QString conditionTitle() const;
    QString placeName() const;
    bool placeIsLocated() const;
    QString highLow() const;
    QString feelsLike() const;
    QString wind() const;
    bool hasWind() const { return !wind().isEmpty(); }
    QString sunSymbol() const { return sun_ ? sun_->symbol : QString(); }
    QString sunTime() const { return sun_ ? sun_->text : QString(); }
    bool hasSun() const { return sun_.has_value(); }
    HourListModel* hours() { return &hours_; }

    // The tab appeared: a report older than a quarter of an hour is fetched again.
    Q_INVOKABLE void appeared();
    // The prompt's button: ask for the position, open the desktop's location settings, or try
    // again.
    Q_INVOKABLE void activatePrompt();

signals:
    void statusChanged();
    void faceChanged();
    void reportChanged();
    void sunChanged();

private:
    void reportUpdated();
    void updateFace();
    void updateSun();
    QDateTime now() const;

    Environment env_;
    HourListModel hours_;
    Face face_;
    std::optional<WeatherFormat::SunItem> sun_;
    DelayedJob sunJob_;
};

} // namespace orlet
