/*
 * Checks how BackendChoice::choose picks between the X11 and Wayland backends. It works from an
 * optional requested name, whether the session is Wayland, and a callback that says whether the
 * compositor offers wlr-layer-shell. Each row also fixes whether that callback must run exactly
 * once or not at all, and a fragment the explanation must contain, so the table pins down the
 * decision, the probing and the log text together.
 */
#include "Wayland/BackendChoice.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using Backend = BackendChoice::Backend;

// One row of the table: the three inputs to choose, the backend it must return, the expected probe
// count (one or zero) and a substring of the reason it gives.
struct ChoiceCase {
    const char* name;
    std::optional<QString> requested; ///< ORLET_BACKEND
    bool waylandSession;
    // Only the probe's answer, so it counts only in rows where probes is true; X11Session sets it
    // to true yet must still get x11 without asking.
    bool offersLayerShell;
    Backend expected;
    bool probes;      ///< whether the compositor must be asked
    const char* said; ///< part of the log line
};

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, PicksTheBackendAsksTheCompositorOnlyWhenItMattersAndSaysWhy) {
    const ChoiceCase& c = GetParam();
    int probes = 0;
    // The lambda counts its own calls, so the check below can tell whether the compositor was
    // asked once or not at all.
    const BackendChoice::Result result = BackendChoice::choose(c.requested, c.waylandSession, [&] {
        ++probes;
        return c.offersLayerShell;
    });
    EXPECT_EQ(result.backend, c.expected);
    EXPECT_EQ(probes, c.probes ? 1 : 0);
    // On failure the whole reason is printed, since only a fragment of it is compared.
    EXPECT_TRUE(result.why.contains(QString::fromUtf8(c.said))) << result.why.toStdString();
}

// Forcing "x11" skips the probe, while forcing "wayland" still asks and falls back to x11 when the
// protocol is missing. Surrounding spaces and capitals in the name are forgiven. An empty name
// behaves as automatic, and so does an unknown one, whose reason quotes it.
INSTANTIATE_TEST_SUITE_P(
    BackendChoice, Choice,
    testing::Values(ChoiceCase{"X11Session", std::nullopt, false, true, Backend::x11, false,
                               "no Wayland session"},
                    ChoiceCase{"WaylandWithLayerShell", std::nullopt, true, true, Backend::wayland,
                               true, "offers wlr-layer-shell"},
                    ChoiceCase{"GnomeWayland", std::nullopt, true, false, Backend::x11, true,
                               "offers no wlr-layer-shell"},
                    ChoiceCase{"ForcedX11OnSway", QStringLiteral("x11"), true, true, Backend::x11,
                               false, "as ORLET_BACKEND asks"},
                    ChoiceCase{"ForcedWaylandWithoutSession", QStringLiteral("wayland"), false,
                               true, Backend::wayland, true, "as ORLET_BACKEND asks"},
                    ChoiceCase{"ForcedWaylandWithoutLayerShell", QStringLiteral("wayland"), true,
                               false, Backend::x11, true,
                               "no Wayland compositor with wlr-layer-shell"},
                    ChoiceCase{"CaseAndSpacesForgiven", QStringLiteral(" Wayland "), true, true,
                               Backend::wayland, true, "as ORLET_BACKEND asks"},
                    ChoiceCase{"EmptyMeansAutomatic", QStringLiteral(""), true, true,
                               Backend::wayland, true, "offers wlr-layer-shell"},
                    ChoiceCase{"TypoNamedAndAutomaticStillRuns", QStringLiteral("wayalnd"), true,
                               true, Backend::wayland, true,
                               "ORLET_BACKEND=\"wayalnd\" is neither"},
                    ChoiceCase{"TypoOnX11", QStringLiteral("xorg"), false, true, Backend::x11,
                               false, "ORLET_BACKEND=\"xorg\" is neither"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orlet
