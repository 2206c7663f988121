#pragma once

#include "Platform/LiveActivity.h"
#include "Platform/NotchTab.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace orlet {

// The notch's tabs and live activities as the views spell them: `Notch.Media`,
// `Notch.NowPlaying`. QML reads only capitalised enumeration keys.
class QmlNotch {
    Q_GADGET
    QML_NAMED_ELEMENT(Notch)
    QML_UNCREATABLE("Only the enumerations of the notch")

public:
    enum class Tab { Media, System, Shelf, Today, Weather, Activity };
    Q_ENUM(Tab)

    enum class LiveActivity { None, NowPlaying, Timer, Cpu, Awake, Agent, Demo };
    Q_ENUM(LiveActivity)
};

QmlNotch::Tab toQml(NotchTab tab);
// A number from a view that names no tab is none.
std::optional<NotchTab> fromQml(QmlNotch::Tab tab);
QmlNotch::LiveActivity toQml(std::optional<LiveActivity> activity);

} // namespace orlet
