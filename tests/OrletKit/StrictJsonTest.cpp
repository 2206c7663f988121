/*
 * Tests StrictJson in two parts. sameNumber must call two number texts equal only when they spell
 * the same decimal value, checked in both argument orders. parse must either give the value
 * nlohmann::json would give, or report a fault with its detail and a discarded value.
 */
#include "OrletKit/StrictJson.h"

#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

struct NumberCase {
    const char* sentence;
    const char* left;
    const char* right;
    // Expected answer for both orders; texts one double cannot tell apart, such as
    // 3.14159265358979323846 and 3.141592653589793, must still compare different.
    bool same;
};

class SameNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(SameNumber, ComparesTheDecimalValuesNotTheSpelling) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(StrictJson::sameNumber(c.left, c.right), c.same) << c.left << " vs " << c.right;
    EXPECT_EQ(StrictJson::sameNumber(c.right, c.left), c.same) << "in either order";
}

// Equality is by value, so exponent, trailing zeros and the sign of zero do not matter, while an
// exponent too large to count or trailing text makes the pair unequal.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameNumber,
    testing::Values(
        NumberCase{"an exponent and trailing zeros", "1e2", "100.0", true},
        NumberCase{"leading zeros after the point", "0.001", "1e-3", true},
        NumberCase{"an exponent with a plus sign", "2.5E+3", "2500", true},
        NumberCase{"zeros of either sign", "-0.0", "0", true},
        NumberCase{"another sign", "-1.5", "1.5", false},
        NumberCase{"a digit beyond what a double keeps", "3.14159265358979323846",
                   "3.141592653589793", false},
        NumberCase{"a rounded integer", "123456789012345678901", "1.2345678901234568e+20", false},
        NumberCase{"an exponent too large to count", "1e99999999999999999999", "1e+308", false},
        NumberCase{"text that is no number", "1x", "1", false}),
    test::SentenceName());

struct ParseCase {
    const char* sentence;
    const char* text;
    StrictJson::Fault fault;
    // The key or number text the fault is about; it stays empty on success and for faults such as
    // comments or a trailing comma.
    const char* detail;
};

class StrictParse : public testing::TestWithParam<ParseCase> {};

TEST_P(StrictParse, RefusesWhatARewriteWouldNotCarryOver) {
    const ParseCase& c = GetParam();
    const StrictJson::Parsed parsed = StrictJson::parse(c.text);
    EXPECT_EQ(parsed.fault, c.fault);
    EXPECT_EQ(parsed.detail, c.detail);
    if (c.fault == StrictJson::Fault::none) {
        EXPECT_EQ(parsed.value, nlohmann::json::parse(c.text));
    } else {
        // On any fault, parse must hand back a discarded value rather than whatever it had read so
        // far.
        EXPECT_TRUE(parsed.value.is_discarded());
    }
}

// Duplicate keys count only within one object: k may recur across sibling or nested objects, but
// twice in one object fails with k as detail.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictParse,
    testing::Values(
        ParseCase{"the same key in two objects", R"({"a": {"k": 1}, "b": {"k": 2}})",
                  StrictJson::Fault::none, ""},
        ParseCase{"a key again after a nested object", R"({"k": {"k": 1}, "j": [{"k": 2}]})",
                  StrictJson::Fault::none, ""},
        ParseCase{"a key twice in a nested object", R"([{"x": {"k": 1, "k": 1}}])",
                  StrictJson::Fault::duplicateKey, "k"},
        ParseCase{"a big integer", R"({"n": 99999999999999999999})",
                  StrictJson::Fault::inexactNumber, "99999999999999999999"},
        ParseCase{"a number beyond a double", "[1e999]", StrictJson::Fault::inexactNumber, "1e999"},
        ParseCase{"comments", "/* mine */ {\"a\": 1} // end", StrictJson::Fault::commented, ""},
        ParseCase{"a trailing comma", R"({"a": 1,})", StrictJson::Fault::invalid, ""}),
    test::SentenceName());

} // namespace
} // namespace orlet
