#pragma once

#include <QString>

namespace orlet {

// The playback position's texts and bar as the media tab's scrubber shows them.
class Scrubber {
public:
    // "0:59", "1:01", "1:00:00": whole seconds, hours only from the first hour on.
    static QString time(double seconds);
    // "-2:13" left of `duration`, or "--:--" without a duration (a live stream).
    static QString remaining(double position, double duration);
    // The filled share of the bar: position / duration, 0 without a duration, within 0…1.
    static double fraction(double position, double duration);
    // A share reported by a bar, kept within 0…1 (0 for not a number).
    static double clamp(double fraction);
};

} // namespace orlet
