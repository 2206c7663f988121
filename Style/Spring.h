#pragma once

namespace orlet {

// A spring as the views name it: how long one undamped swing takes (the response, in seconds)
// and how much of the critical damping it has (the damping fraction: 1 settles fastest without
// overshoot, less overshoots). It moves a unit mass with stiffness (2π / response)² and damping
// 4π × fraction / response; every spring animation of the views is one of these.
struct Spring {
    double response = 0.5;
    double dampingFraction = 1.0;

    bool operator==(const Spring&) const = default;

    double stiffness() const;
    double damping() const;

    struct State {
        double position = 0;
        double velocity = 0; // per second

        bool operator==(const State&) const = default;
    };

    // Where the spring is `seconds` after it set off at `from` with `velocity`, pulled to `to`.
    State at(double seconds, double from, double to, double velocity = 0) const;

    // Qt Quick's SpringAnimation advances in fixed steps of h = 16 ms: v += spring × (to − x)
    // − damping × v, then x += v × h. These parameters give that recurrence the spring's own
    // decay and frequency, so the steps land on the spring's path up to half a step's lead.
    struct Stepping {
        double spring = 0;
        double damping = 0;

        bool operator==(const Stepping&) const = default;
    };
    static constexpr double stepSeconds = 0.016;
    Stepping stepping() const;

    // The notch's four named springs: opening, closing, a pop-up's growth, a change of tab.
    static const Spring open;
    static const Spring close;
    static const Spring pop;
    static const Spring tab;
};

inline constexpr Spring Spring::open{0.42, 0.78};
inline constexpr Spring Spring::close{0.38, 0.95};
inline constexpr Spring Spring::pop{0.28, 0.55};
inline constexpr Spring Spring::tab{0.35, 0.82};

} // namespace orlet
