#include "Style/Spring.h"

#include <cmath>
#include <numbers>

namespace orlet {

namespace {

// Closer to 1 than this counts as critical: the under- and overdamped forms divide by a
// frequency that vanishes there.
constexpr double criticalBand = 1e-9;

double angularFrequency(const Spring& spring) {
    return 2 * std::numbers::pi / spring.response;
}

} // namespace

double Spring::stiffness() const {
    const double w = angularFrequency(*this);
    return w * w;
}

double Spring::damping() const {
    return 4 * std::numbers::pi * dampingFraction / response;
}

Spring::State Spring::at(double seconds, double from, double to, double velocity) const {
    const double w = angularFrequency(*this);
    const double zeta = dampingFraction;
    const double e0 = from - to;
    const double decay = std::exp(-zeta * w * seconds);
    if (std::abs(zeta - 1) < criticalBand) {
        const double b = velocity + w * e0;
        return {to + (e0 + b * seconds) * decay, (velocity - w * b * seconds) * decay};
    }
    if (zeta < 1) {
        const double wd = w * std::sqrt(1 - zeta * zeta);
        const double c = std::cos(wd * seconds);
        const double s = std::sin(wd * seconds);
        return {to + decay * (e0 * c + (velocity + zeta * w * e0) / wd * s),
                decay * (velocity * c - (zeta * w * velocity + w * w * e0) / wd * s)};
    }
    const double r = w * std::sqrt(zeta * zeta - 1);
    const double c = std::cosh(r * seconds);
    const double s = std::sinh(r * seconds);
    return {to + decay * (e0 * c + (velocity + zeta * w * e0) / r * s),
            decay * (velocity * c - (zeta * w * velocity + w * w * e0) / r * s)};
}

// One step maps (x − to, v) through a matrix with determinant 1 − damping and trace
// 2 − spring × h − damping; the spring's exact step has eigenvalues e^((−ζω ± iω_d)h), whose
// product is a² and sum 2a cos(ω_d h) with a = e^(−ζωh). Matching both gives the parameters.
Spring::Stepping Spring::stepping() const {
    const double h = stepSeconds;
    const double w = angularFrequency(*this);
    const double zeta = dampingFraction;
    const double a = std::exp(-zeta * w * h);
    double swing = 1; // cos(ω_d h), or cosh above critical damping
    if (std::abs(zeta - 1) >= criticalBand) {
        swing = zeta < 1 ? std::cos(w * std::sqrt(1 - zeta * zeta) * h)
                         : std::cosh(w * std::sqrt(zeta * zeta - 1) * h);
    }
    return {(1 + a * a - 2 * a * swing) / h, 1 - a * a};
}

} // namespace orlet
