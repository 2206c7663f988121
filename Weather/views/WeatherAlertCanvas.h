#pragma once

#include "Platform/WeatherAlert.h"

#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

namespace orlet {

// The moving weather behind a weather alert's symbol, drawn from the time t alone: every
// particle takes its random values from a hash of its index, so the same t always draws the same
// picture and nothing is kept between frames.
class WeatherAlertCanvas {
public:
    WeatherAlertCanvas() = delete;

    // Flashes (hail and thunderstorm) come once per period, each with its own bolt.
    static constexpr double flashPeriod = 3.4;

    // The hash every random value comes from: 0 ≤ r < 1, the same for the same particle index i
    // and property seed k.
    static double r(double i, double k);

    struct Disc {
        QPointF centre;
        double radius = 0;

        bool operator==(const Disc&) const = default;
    };
    // Hailstone i at t on a canvas of `size`; stones past the floor line bounce back above it.
    static Disc hailstone(int i, double t, QSizeF size);

    // The white flash's opacity at t; 0 between flashes.
    static double flashOpacity(double t);
    // The lightning bolt at t, while a flash shows: the same for both flashes of a period, a new
    // one each period.
    static std::optional<QPolygonF> bolt(double t, QSizeF size);
    static bool flashes(WeatherAlert::Kind kind);

    // How the kind's symbol moves at t: turned by `degrees` (clockwise) about its centre, moved
    // down by `drop` points, scaled by `scale` about its centre.
    struct Pose {
        double degrees = 0;
        double drop = 0;
        double scale = 1;

        bool operator==(const Pose&) const = default;
    };
    static Pose symbolPose(WeatherAlert::Kind kind, double t);

    // The kind's particles at t on a canvas of `size` at the painter's origin.
    static void draw(QPainter& painter, WeatherAlert::Kind kind, QSizeF size, double t);

    // Runs `draw` once per band of a few device rows across `area` (in the painter's current
    // coordinates), clipped to the band. Qt's raster engine hands any fill of many spans to its
    // thread pool, and waking its threads costs more than a small scene's whole frame; a band
    // stays under that size.
    static void inBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw);
};

} // namespace orlet
