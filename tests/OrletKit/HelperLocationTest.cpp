/*
 * Checks, case by case, that HelperLocation::isInstalled and HelperLocation::warning agree: a path
 * the table marks as installed gets no warning, and every other path gets a warning that quotes
 * that path.
 */
#include "OrletKit/HelperLocation.h"

#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

// One row of the table: sentence names the test instance and labels each failure, and installed is
// the verdict expected for path.
struct LocationCase {
    const char* sentence;
    std::string path;
    bool installed;
};

class HelperLocationCases : public testing::TestWithParam<LocationCase> {};

TEST_P(HelperLocationCases, OnlyAnInstalledCopyGoesWithoutAWarning) {
    const LocationCase& c = GetParam();
    EXPECT_EQ(HelperLocation::isInstalled(c.path), c.installed) << c.sentence;
    const auto warning = HelperLocation::warning(c.path);
    // A warning must be present exactly when isInstalled() is false, so the two functions cannot
    // disagree about a path.
    EXPECT_EQ(warning.has_value(), !c.installed) << c.sentence;
    if (warning) {
        // The warning has to contain the path exactly as it was passed in.
        EXPECT_NE(warning->find(c.path), std::string::npos) << *warning;
    }
}

// The rows cover the installed layout under two prefixes and a path with dot segments, then near
// misses: a build tree, a folder named like the tool, a sibling program in the installed folder, a
// relative path and an empty path.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperLocationCases,
    testing::Values(LocationCase{"the package's copy", "/usr/libexec/orlet/orlet", true},
                    LocationCase{"a copy under another prefix", "/opt/x/libexec/orlet/orlet", true},
                    LocationCase{"a path with dot segments is judged as written out",
                                 "/usr/bin/../libexec/orlet/orlet", true},
                    LocationCase{"the build tree's copy", "/home/me/orlet/build/bin/orlet", false},
                    LocationCase{"a folder named like the tool but outside libexec",
                                 "/home/me/orlet/orlet", false},
                    LocationCase{"another program in the installed folder",
                                 "/usr/libexec/orlet/orlet-media", false},
                    LocationCase{"a relative path", "libexec/orlet/orlet", false},
                    LocationCase{"no path at all", "", false}),
    test::SentenceName());

} // namespace
} // namespace orlet
