/*
 * Builds each standard curve once, on first use, as a one-segment Bézier spline and hands out a
 * reference to that function-local static.
 */
#include "Style/TimingCurves.h"

#include <QPointF>

namespace orlet {

namespace {

QEasingCurve bezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The end point (1, 1) closes the segment; only the two control points differ between curves.
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

const QEasingCurve& TimingCurves::easeOut() {
    static const QEasingCurve curve = bezier(QPointF(0, 0), QPointF(0.58, 1));
    return curve;
}

const QEasingCurve& TimingCurves::easeInEaseOut() {
    static const QEasingCurve curve = bezier(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve;
}

} // namespace orlet
