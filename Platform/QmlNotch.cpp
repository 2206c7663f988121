/*
 * Converts the notch's tabs and live activities between the core enumerations and the ones the
 * views read.
 */
#include "Platform/QmlNotch.h"

namespace orlet {

// There is one case per tab, so the mapping is one to one; the return after the switch is reached
// only by a value outside the enumerators.
QmlNotch::Tab toQml(NotchTab tab) {
    switch (tab) {
    case NotchTab::media:
        return QmlNotch::Tab::Media;
    case NotchTab::system:
        return QmlNotch::Tab::System;
    case NotchTab::shelf:
        return QmlNotch::Tab::Shelf;
    case NotchTab::today:
        return QmlNotch::Tab::Today;
    case NotchTab::weather:
        return QmlNotch::Tab::Weather;
    case NotchTab::activity:
        return QmlNotch::Tab::Activity;
    }
    return QmlNotch::Tab::Media;
}

// Inverts toQml by trying each tab in allNotchTabs; a number that no tab maps to gives none.
std::optional<NotchTab> fromQml(QmlNotch::Tab tab) {
    for (const NotchTab candidate : allNotchTabs) {
        if (toQml(candidate) == tab) {
            return candidate;
        }
    }
    return std::nullopt;
}

QmlNotch::LiveActivity toQml(std::optional<LiveActivity> activity) {
    if (!activity) {
        // No activity becomes the views' None, which has no LiveActivity counterpart.
        return QmlNotch::LiveActivity::None;
    }
    switch (*activity) {
    case LiveActivity::nowPlaying:
        return QmlNotch::LiveActivity::NowPlaying;
    case LiveActivity::timer:
        return QmlNotch::LiveActivity::Timer;
    case LiveActivity::cpu:
        return QmlNotch::LiveActivity::Cpu;
    case LiveActivity::awake:
        return QmlNotch::LiveActivity::Awake;
    case LiveActivity::agent:
        return QmlNotch::LiveActivity::Agent;
    case LiveActivity::demo:
        return QmlNotch::LiveActivity::Demo;
    }
    return QmlNotch::LiveActivity::None;
}

} // namespace orlet
