#pragma once

#include "Activity/QmlActivityState.h"

#include <QColor>
#include <optional>

namespace orlet {

// How one row of the activity tab is painted: its card, the border of a waiting row, the
// application's colour mark and how far a finished row fades.
struct ActivityRowStyle {
    QColor background;
    std::optional<QColor> border;  ///< only while waiting for the user
    std::optional<QColor> capsule; ///< only when the application has a colour of its own
    double iconOpacity = 1;
    double titleOpacity = 1;

    bool operator==(const ActivityRowStyle&) const = default;

    // `appColor` is the application's own colour while app colours are on; the row's colour is
    // that, else `accent`.
    static ActivityRowStyle of(QmlActivityState::State state, bool isActive,
                               const std::optional<QColor>& appColor, const QColor& accent);
};

} // namespace orlet
