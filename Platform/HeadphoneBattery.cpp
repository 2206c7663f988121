/*
 * Builds the pop-up text and the lowest level from the optional battery levels alone.
 */
#include "Platform/HeadphoneBattery.h"

#include <algorithm>

namespace orlet {

namespace {

QString percent(int value) {
    return QString::number(value) + u'%';
}

} // namespace

QString HeadphoneBattery::summary() const {
    // Equal earbud levels skip this branch and show once, through the right-only branch below: 80
    // and 80 gives "80%".
    if (left && right && *left != *right) {
        return percent(*left) + QStringLiteral(" \u00B7 ") + percent(*right);
    }
    if (left && !right) {
        return percent(*left);
    }
    if (right) {
        return percent(*right);
    }
    if (single) {
        return percent(*single);
    }
    if (caseLevel) {
        return percent(*caseLevel);
    }
    return QStringLiteral("\u2014");
}

std::optional<int> HeadphoneBattery::lowest() const {
    std::optional<int> result;
    // Left 40, right absent and single 30 give 30; with all three absent the result stays absent.
    for (const auto& level : {left, right, single}) {
        if (level && (!result || *level < *result)) {
            result = level;
        }
    }
    return result;
}

} // namespace orlet
