#pragma once

#include "Platform/Clock.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <optional>

namespace orlet {

// One meeting of today as the today tab lists it.
struct Meeting {
    // The event's identifier followed by its start in seconds since 1970, so each occurrence of
    // a repeating event is distinct.
    QString id;
    QString title;
    Clock::Date start;
    Clock::Date end;
    QColor color;
    std::optional<QUrl> joinURL;

    bool operator==(const Meeting&) const = default;
};

} // namespace orlet
