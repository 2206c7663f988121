/*
 * Clamps a fill fraction to 0…1 and maps NaN to an empty bar.
 */
#include "Style/views/Levels.h"

#include <algorithm>
#include <cmath>

namespace orlet {

double Levels::fill(double fraction) {
    if (std::isnan(fraction)) {
        return 0;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace orlet
