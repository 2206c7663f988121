#pragma once

#include "Platform/WeatherAlert.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace orlet {

// The weather alert's kinds as the views spell them: `WeatherAlert.HeavySnow`. QML reads only
// capitalised enumeration keys.
class QmlWeatherAlert {
    Q_GADGET
    QML_NAMED_ELEMENT(WeatherAlert)
    QML_UNCREATABLE("Only the enumerations of the weather alert")

public:
    // Most severe first, as the alert's own kinds.
    enum class Kind { Hail, Thunderstorm, FreezingRain, Wind, HeavySnow, HeavyRain, Heat, Cold };
    Q_ENUM(Kind)
};

QmlWeatherAlert::Kind toQml(WeatherAlert::Kind kind);
// A number from a view that names no kind is none.
std::optional<WeatherAlert::Kind> fromQml(QmlWeatherAlert::Kind kind);

} // namespace orlet
