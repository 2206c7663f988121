#pragma once

#include "Platform/Clock.h"

#include <QString>
#include <QUuid>

namespace orlet {

// One piece of copied text in the clipboard history.
struct ClipboardEntry {
    QUuid id; ///< new for every insertion
    QString text;
    Clock::Date date;

    bool operator==(const ClipboardEntry&) const = default;
};

} // namespace orlet
