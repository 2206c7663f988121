/*
 * Checks the pure formatting helpers behind the system tab: sparkline geometry, meter and core-bar
 * sizes, and the text, fraction and colour of each tile, the battery line and the footer. Each
 * test runs a table of cases through one static function of SystemTabFormat and compares the
 * result field by field. A SCOPED_TRACE or a streamed message names the failing case. The tests
 * share only the binary gigabyte and the 118 × 24 canvas.
 */
#include "System/views/SystemTabFormat.h"

#include "Style/StatColor.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

// Memory figures are binary: 8 * GiB shows as "8.0 GB". Storage stays decimal, so 9e11 bytes shows
// as "900 GB".
constexpr std::uint64_t GiB = 1ULL << 30;

// The sparkline's canvas in the tab: the width of one of four tiles, 24 high.
const QSizeF canvas(118, 24);

// A capacity of 60 leaves 59 gaps across the width, so each point sits 118 / 59 apart. The newest
// value lands at x = 118 and older ones step leftwards.
TEST(SystemTabFormatTest, SparklinePointsSitNewestAtTheRightEdge) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int capacity;
        std::vector<QPointF> points;
    };
    // With a capacity of 60 this is 2.0, the spacing between neighbouring points.
    const double step = 118.0 / 59;
    // The y expectations fit y = 23 − 22 · value, which leaves one point free at the top and
    // bottom of the 24-high canvas. So 0 gives 23, 1 gives 1 and 0.5 gives 12. Fewer than two
    // values give no points, since a line needs two. A capacity of one makes the step the whole
    // width.
    const std::vector<Case> cases{
        {"no values", {}, 60, {}},
        {"one value draws nothing", {0.5}, 60, {}},
        {"two values end at the right edge", {0, 1}, 60, {{118 - step, 23}, {118, 1}}},
        {"out of range values are clamped", {-0.5, 1.5}, 60, {{118 - step, 23}, {118, 1}}},
        {"half way", {0.5, 0.5}, 60, {{118 - step, 12}, {118, 12}}},
        {"a capacity of one spans the width per step", {0, 0}, 1, {{0, 23}, {118, 23}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = SystemTabFormat::sparklinePoints(c.values, c.capacity, canvas);
        // Sizes are asserted first so that the index loop below never reads past the shorter
        // vector.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9) << i;
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9) << i;
        }
    }
}

// Sixty values at a capacity of 60 fill every slot, so the oldest point starts at x = 0.
TEST(SystemTabFormatTest, AFullHistorySpansTheWholeWidth) {
    const std::vector<double> full(60, 0.25);
    const auto points = SystemTabFormat::sparklinePoints(full, 60, canvas);
    ASSERT_EQ(points.size(), 60u);
    EXPECT_NEAR(points.front().x(), 0, 1e-9);
    EXPECT_NEAR(points.back().x(), 118, 1e-9);
    // 118 / 59 is exactly 2, so any neighbouring pair differs by 2.0.
    EXPECT_NEAR(points[30].x() - points[29].x(), 2.0, 1e-9);
}

// The cases fit clamping the fraction to [0, 1], multiplying by the track and raising the result
// to at least 6. For example, 100 × 0.01 = 1 becomes 6, while 300 × 0.03 = 9 already clears the
// floor. 1.7 clamps to the full 100, and NaN falls to the floor.
TEST(SystemTabFormatTest, MeterWidthsAreNeverNarrowerThanSixPoints) {
    struct Case {
        double track;
        double fraction;
        double width;
    };
    for (const Case& c : std::vector<Case>{{100, 0.5, 50},
                                           {100, 0.01, 6},
                                           {100, 0, 6},
                                           {100, -1, 6},
                                           {100, 1, 100},
                                           {100, 1.7, 100},
                                           {100, std::nan(""), 6},
                                           {300, 0.03, 9}}) {
        EXPECT_DOUBLE_EQ(SystemTabFormat::meterWidth(c.track, c.fraction), c.width)
            << c.track << " × " << c.fraction;
    }
}

// The heights fit max(2, 11 · load) capped at 11. So 0.1 gives 1.1, raised to 2, and 0.5 gives
// 5.5. The opacities fit 0.35 + 0.65 · load capped at 1, so 0.1 gives 0.415 and 1.4 stays at 1.
TEST(SystemTabFormatTest, CoreBarsGrowWithLoadFromATwoPointStub) {
    struct Case {
        double load;
        double height;
        double opacity;
    };
    for (const Case& c : std::vector<Case>{
             {0, 2, 0.35}, {0.1, 2, 0.415}, {0.5, 5.5, 0.675}, {1, 11, 1}, {1.4, 11, 1}}) {
        EXPECT_DOUBLE_EQ(SystemTabFormat::coreBarHeight(c.load), c.height) << c.load;
        EXPECT_DOUBLE_EQ(SystemTabFormat::coreBarOpacity(c.load), c.opacity) << c.load;
    }
}

TEST(SystemTabFormatTest, StorageTileTurnsBadOnlyAboveNinetyPercent) {
    struct Case {
        const char* name;
        std::optional<StorageStats> storage;
        SystemTabFormat::Tile tile;
    };
    const std::vector<Case> cases{
        {"unknown", std::nullopt, {"—", "", 0, StatColor::storage()}},
        {"90 % exactly",
         StorageStats{1'000'000'000'000, 100'000'000'000},
         {"900 GB", "100 GB free", 0.9, StatColor::storage()}},
        {"92 %",
         StorageStats{500'000'000'000, 40'000'000'000},
         {"460 GB", "40 GB free", 0.92, StatColor::bad()}},
        {"terabytes",
         StorageStats{2'000'000'000'000, 500'000'000'000},
         {"1.5 TB", "500 GB free", 0.75, StatColor::storage()}},
        {"more free than its size",
         StorageStats{100, 200},
         {"0 GB", "0 GB free", 0, StatColor::storage()}},
        {"a size of 0", StorageStats{0, 0}, {"0 GB", "0 GB free", 0, StatColor::storage()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only storage is set in the designated initialiser; every other input stays at its
        // default.
        const auto tile = SystemTabFormat::ssdTile({.storage = c.storage});
        EXPECT_EQ(tile.value, c.tile.value);
        EXPECT_EQ(tile.detail, c.tile.detail);
        // The fraction is compared with a tolerance because values like 0.92 come out of a
        // division.
        EXPECT_NEAR(tile.fraction, c.tile.fraction, 1e-12);
        EXPECT_EQ(tile.color, c.tile.color);
    }
}

// The tile's colour follows the pressure, not the share. 12 of 16 GiB is 0.75 but turns warn only
// because the pressure is warning. Under 100 GB the value keeps one decimal ("8.0 GB"); at 100 and
// above it drops it ("100 GB", "of 512 GB").
TEST(SystemTabFormatTest, MemoryTileInBinaryGigabytesColouredByPressure) {
    struct Case {
        const char* name;
        std::optional<MemoryStats> memory;
        SystemTabFormat::Tile tile;
        QString pill;
    };
    const auto memory = [](std::uint64_t used, std::uint64_t total, MemoryStats::Pressure p) {
        MemoryStats stats;
        stats.used = used;
        stats.total = total;
        stats.pressure = p;
        return stats;
    };
    using P = MemoryStats::Pressure;
    const std::vector<Case> cases{
        {"unknown", std::nullopt, {"—", "", 0, StatColor::memory()}, ""},
        {"normal",
         memory(8 * GiB, 16 * GiB, P::normal),
         {"8.0 GB", "of 16.0 GB", 0.5, StatColor::memory()},
         "OK"},
        {"warning",
         memory(12 * GiB, 16 * GiB, P::warning),
         {"12.0 GB", "of 16.0 GB", 0.75, StatColor::warn()},
         "HIGH"},
        {"critical",
         memory(15 * GiB, 16 * GiB, P::critical),
         {"15.0 GB", "of 16.0 GB", 0.9375, StatColor::bad()},
         "CRIT"},
        {"a big machine",
         memory(100 * GiB, 512 * GiB, P::normal),
         {"100 GB", "of 512 GB", 100.0 / 512, StatColor::memory()},
         "OK"},
        {"a size of 0",
         memory(0, 0, P::normal),
         {"0.0 GB", "of 0.0 GB", 0, StatColor::memory()},
         "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole Tile is compared with operator==, so value, detail, fraction and colour must
        // all match.
        EXPECT_EQ(SystemTabFormat::ramTile({.memory = c.memory}), c.tile);
        // The pill text and colour are checked only when memory is known.
        if (c.memory) {
            EXPECT_EQ(SystemTabFormat::pressureText(c.memory->pressure), c.pill);
            // The pill's colour must equal the tile's colour for the same pressure, so the two
            // always agree.
            EXPECT_EQ(SystemTabFormat::pressureColor(c.memory->pressure), c.tile.color);
        }
    }
}

// An unknown processor load shows a dash, and 0.42 shows as "42%". Graphics without a figure say
// "unavailable". A figure of 0.075 rounds to "8%", and the tile still carries a fraction of 0 and
// the default colour.
TEST(SystemTabFormatTest, ProcessorAndGraphicsTilesSayWhatIsMissing) {
    EXPECT_EQ(SystemTabFormat::cpuTile({}).value, "—");
    EXPECT_EQ(SystemTabFormat::cpuTile({.cpu = CPULoad{0.42, {0.4, 0.44}}}).value, "42%");
    EXPECT_EQ(SystemTabFormat::gpuTile({}), (SystemTabFormat::Tile{"—", "unavailable", 0, {}}));
    EXPECT_EQ(SystemTabFormat::gpuTile({.gpu = 0.075}),
              (SystemTabFormat::Tile{"8%", "utilisation", 0, {}}));
}

TEST(SystemTabFormatTest, BatterySymbolByLevelAndCharging) {
    struct Case {
        double level;
        bool charging;
        bool pluggedIn;
        const char* symbol;
    };
    for (const Case& c : std::vector<Case>{{0, false, false, "battery.0percent"},
                                           {0.12, false, false, "battery.0percent"},
                                           {0.13, false, false, "battery.25percent"},
                                           {0.37, false, false, "battery.25percent"},
                                           {0.38, false, false, "battery.50percent"},
                                           {0.63, false, false, "battery.75percent"},
                                           {0.87, false, false, "battery.75percent"},
                                           {0.88, false, false, "battery.100percent"},
                                           {1, false, false, "battery.100percent"},
                                           {0.05, true, false, "battery.100percent.bolt"},
                                           {1, false, true, "battery.100percent.bolt"}}) {
        // The fourth field, the minutes estimate, is left empty since the symbol does not depend
        // on it.
        EXPECT_EQ(SystemTabFormat::batterySymbol({c.level, c.charging, c.pluggedIn, {}}), c.symbol)
            << c.level << " charging " << c.charging << " plugged in " << c.pluggedIn;
    }
}

// A known estimate is appended after " · ". 125 minutes reads "2h 5m", and 59 minutes drops the
// hours. 45.5 % shows as "46%".
TEST(SystemTabFormatTest, BatteryTextAddsTheEstimateWhenKnown) {
    EXPECT_EQ(SystemTabFormat::batteryText({0.8, false, false, std::nullopt}), "80%");
    EXPECT_EQ(SystemTabFormat::batteryText({0.8, false, false, 125}), "80% · 2h 5m");
    EXPECT_EQ(SystemTabFormat::batteryText({0.455, true, true, 59}), "46% · 59m");
}

// The footer shows when network or battery is shown, or when swap is in use. With both hidden and
// no swap, or with memory unknown, it stays hidden and the swap text is empty.
TEST(SystemTabFormatTest, FooterShowsWhenItHasSomethingToSay) {
    MemoryStats swapping;
    // 3 GiB / 2 is 1.5 GiB, expected as "Swap 1.5 GB".
    swapping.swapUsed = 3 * GiB / 2;
    const MemoryStats noSwap;
    struct Case {
        bool network;
        bool battery;
        std::optional<MemoryStats> memory;
        bool shown;
        QString swap;
    };
    for (const Case& c : std::vector<Case>{{true, true, std::nullopt, true, ""},
                                           {true, false, noSwap, true, ""},
                                           {false, true, noSwap, true, ""},
                                           {false, false, noSwap, false, ""},
                                           {false, false, std::nullopt, false, ""},
                                           {false, false, swapping, true, "Swap 1.5 GB"}}) {
        // The arguments are whether network is shown, whether battery is shown, and the memory
        // reading.
        EXPECT_EQ(SystemTabFormat::showsFooter(c.network, c.battery, c.memory), c.shown)
            << c.network << c.battery << c.memory.has_value();
        EXPECT_EQ(SystemTabFormat::swapText(c.memory), c.swap);
    }
}

} // namespace
} // namespace orlet
