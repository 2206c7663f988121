/*
 * Formats a playback position as clock text and turns a position and duration into the bar's
 * filled share, with static functions and no state.
 */
#include "Media/views/Scrubber.h"

#include <algorithm>
#include <cmath>

namespace orlet {

// 3725.9 becomes 3725 whole seconds: 1 h, 2 min, 5 s, shown as "1:02:05". 59.9 shows "0:59".
QString Scrubber::time(double seconds) {
    // Negative or not a number: nothing has played yet.
    const long long total =
        std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long rest = total % 60;
    if (hours == 0) {
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString Scrubber::remaining(double position, double duration) {
    // Written as !(duration > 0) so that NaN counts as no duration; a plain duration <= 0 test
    // would let NaN through.
    if (!(duration > 0)) {
        return QStringLiteral("--:--");
    }
    return QLatin1Char('-') + time(std::max(duration - position, 0.0));
}

double Scrubber::fraction(double position, double duration) {
    if (!(duration > 0)) {
        return 0;
    }
    return clamp(position / duration);
}

double Scrubber::clamp(double fraction) {
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

} // namespace orlet
