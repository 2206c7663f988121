#pragma once

#include "Platform/QmlWeatherAlert.h"
#include "Platform/WeatherAlert.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The colours of a weather alert's card: an accent for its texts and shadow, and the scene's
// gradient from top to bottom. QML asks by kind: `WeatherAlertStyle.accent(WeatherAlert.Heat)`.
class WeatherAlertStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Look {
        QColor accent;
        QColor top;
        QColor bottom;

        bool operator==(const Look&) const = default;
    };

    using QObject::QObject;

    static Look of(WeatherAlert::Kind kind);
    // A number that names no kind gets a warning and the first kind's colours.
    static Look of(QmlWeatherAlert::Kind kind);

    // As of() above, for the views.
    Q_INVOKABLE static QColor accent(orlet::QmlWeatherAlert::Kind kind);
    Q_INVOKABLE static QColor gradientTop(orlet::QmlWeatherAlert::Kind kind);
    Q_INVOKABLE static QColor gradientBottom(orlet::QmlWeatherAlert::Kind kind);
};

} // namespace orlet
