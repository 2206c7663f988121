#pragma once

#include "Platform/QmlWeatherAlert.h"

#include <QtQml/qqmlregistration.h>

namespace orlet {

// Enumerations only: named like a namespace, so QML reads `WeatherAlert.HeavySnow`.
namespace WeatherAlertEnumerations {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orlet::QmlWeatherAlert)
QML_NAMED_ELEMENT(WeatherAlert)
} // namespace WeatherAlertEnumerations

} // namespace orlet
