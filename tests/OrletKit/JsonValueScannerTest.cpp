/*
 * Checks that JsonValueScanner finds the offset just past the first JSON value in a stream. Each
 * case is checked twice: once with the whole stream in one call, and once fed one byte per call to
 * a fresh scanner.
 */
#include "OrletKit/helper/JsonValueScanner.h"

#include "TestNames.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orlet {
namespace {

struct ScanCase {
    const char* sentence;
    std::string stream;
    // Offset just past the first value in the whole stream, or nullopt while the value could still
    // go on; "12" has no end yet because another digit may follow.
    std::optional<std::size_t> end;
};

class JsonValueScanning : public testing::WithParamInterface<ScanCase>, public testing::Test {};

TEST_P(JsonValueScanning, FindsTheEndOfTheFirstValueHoweverTheBytesArrive) {
    const ScanCase& c = GetParam();
    JsonValueScanner whole;
    EXPECT_EQ(whole.scan(c.stream), c.end);

    JsonValueScanner byByte;
    std::optional<std::size_t> end;
    for (char byte : c.stream) {
        // Only the last call's result is compared. So after the end is found, later bytes must
        // keep returning it, counted from the stream's start rather than from the one-byte slice.
        end = byByte.scan(std::string_view(&byte, 1));
    }
    EXPECT_EQ(end, c.end);
}

// For the first case, {"a":1} fills bytes 0 to 6, so the end is 7; "[}" ends at 2 because the
// scanner tracks nesting, not which bracket closes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonValueScanning,
    testing::Values(ScanCase{"an object followed by more bytes", R"({"a":1} {"b":2})", 7},
                    ScanCase{"brackets and escaped quotes inside strings",
                             R"({"a":"}]\"{[\\","b":[{},[]]}tail)", 28},
                    ScanCase{"a string on its own", R"(  "a\"b" rest)", 8},
                    ScanCase{"leading whitespace and a byte order mark", "\xEF\xBB\xBF \r\n\t[1]",
                             10},
                    ScanCase{"an object still open", R"({"a":[1,2)", std::nullopt},
                    ScanCase{"a string still open", R"({"a":"}")", std::nullopt},
                    ScanCase{"a number ends at the byte after it", "12 ", 2},
                    ScanCase{"a number at the end of the stream may go on", "12", std::nullopt},
                    ScanCase{"a word ends at a bracket", "nul[", 3},
                    ScanCase{"mismatched brackets still end", "[}", 2},
                    ScanCase{"a zero byte ends the stream", std::string("{\"a\":1\0}", 9), 6},
                    ScanCase{"nothing", "", std::nullopt}),
    test::SentenceName());

} // namespace
} // namespace orlet
