#pragma once

#include <QEasingCurve>

namespace orlet {

// The system's standard timing curves as cubic Béziers, for views that compute their motion
// themselves instead of running a QML animation.
class TimingCurves {
public:
    TimingCurves() = delete;

    // Through (0.58, 1): quick at first, settling at the end.
    static const QEasingCurve& easeOut();
    // Through (0.42, 0) and (0.58, 1): slow at both ends.
    static const QEasingCurve& easeInEaseOut();
};

} // namespace orlet
