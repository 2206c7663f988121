/*
 * Loads the SystemTabView QML over a SystemTabScene, which is the real monitor on a fake machine
 * and a manual clock, and checks what the tab shows. The tests cover tile texts and symbols, the
 * tile row's layout, meter fills and colours, hidden statistics, a desktop without battery or
 * graphics, and the processor graph's drawing. Each test loads the view first, then drives the
 * scene with open and pass. It calls harness.settle before querying items by object name or
 * visible text, so bindings and rendering have caught up.
 */
#include "QtTestSupport.h"
#include "Style/StatColor.h"
#include "SystemTabScene.h"
#include "ViewHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using Stat = AppSettings::Stat;

// The tab's size in the open notch.
const QSizeF tabSize(532, 142);

// Each test gets a fresh scene and harness, so settings and samples never carry over between
// tests.
class SystemTabViewTest : public ::testing::Test {
protected:
    // Hands the view the scene's model under "system" at the open notch's tab size. Returns false
    // when loading fails, so tests can ASSERT on it.
    bool load() {
        return harness.load(QStringLiteral("Orlet.System"), QStringLiteral("SystemTabView"),
                            scene.properties(), tabSize) != nullptr;
    }
    // A missing item counts as not shown, the same as a hidden one.
    bool shown(const char* name) const {
        QQuickItem* item = harness.itemNamed(QString::fromUtf8(name));
        return item && item->isVisible();
    }
    // Any shown item saying it: texts, and the footer's figures with steady digits.
    bool says(const QString& text) const { return harness.itemWithText(text) != nullptr; }

    // Declared before the harness, so it is destroyed after it. The loaded view holds a pointer to
    // this scene's model.
    test::SystemTabScene scene;
    test::ViewHarness harness;
};

TEST_F(SystemTabViewTest, FourTilesAndTheFooterWithLiveNumbers) {
    // Before any sample the model has nothing to show, so a dash appears.
    ASSERT_TRUE(load());
    EXPECT_TRUE(says(QStringLiteral("—")));

    // The first reading is primed at 42 % on all eight processors.
    scene.open(test::SystemTabScene::machine(), {42, 42, 42, 42, 42, 42, 42, 42});
    // One second later at 50 %, with 2,500,000 bytes received and 500 sent. These show as "2.5
    // MB/s" and "1 KB/s".
    scene.pass({50, 50, 50, 50, 50, 50, 50, 50}, std::chrono::seconds(1), 2'500'000, 500);
    harness.settle();

    // These follow from the machine. 5 + 1 + 0.5 GiB in use gives "6.5 GB". 1e12 − 3.8e11 gives
    // "620 GB". 192 minutes gives "3h 12m".
    for (const char* expected :
         {"CPU", "50%", "GPU", "18%", "utilisation", "RAM", "6.5 GB", "of 16.0 GB", "OK", "SSD",
          "620 GB", "380 GB free", "2.5 MB/s", "1 KB/s", "76% · 3h 12m"}) {
        EXPECT_TRUE(says(QString::fromUtf8(expected)))
            << expected << " in " << harness.visibleTexts().join(u'|').toStdString();
    }
    // The machine has no swap in use, so no swap text may appear.
    EXPECT_FALSE(harness.visibleTexts().join(u'|').contains(QStringLiteral("Swap")));
    // 76 % rounds to the 75 % symbol.
    EXPECT_TRUE(harness.symbol(QStringLiteral("battery.75percent")));
    EXPECT_TRUE(harness.symbol(QStringLiteral("arrow.down")));

    // The tiles share the row in the order CPU, GPU, RAM, SSD.
    std::vector<QRectF> tiles;
    // Tiles are looked up by object name in the expected left-to-right order.
    for (const char* name : {"cpuTile", "gpuTile", "ramTile", "ssdTile"}) {
        tiles.push_back(harness.rectOf(harness.itemNamed(QString::fromUtf8(name))));
    }
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        // Each tile starts 8 points after the previous one ends and has the first tile's width.
        EXPECT_NEAR(tiles[i].left(), tiles[i - 1].right() + 8, 0.5) << i;
        EXPECT_NEAR(tiles[i].width(), tiles[0].width(), 0.5) << i;
    }
    // The last tile ends at the tab's right edge, so the row fills the full 532.
    EXPECT_NEAR(tiles.back().right(), tabSize.width(), 0.5);

    // The meters follow the shares: 6.5 of 16 GiB, 62 % of the disk.
    const QQuickItem* ram = harness.itemNamed(QStringLiteral("ramMeter"));
    const QQuickItem* ssd = harness.itemNamed(QStringLiteral("ssdMeter"));
    ASSERT_TRUE(ram && ssd);
    const auto fill = [](const QQuickItem* meter) {
        return meter->findChild<QQuickItem*>(QStringLiteral("meterFill"));
    };
    // 6.5 / 16 of the meter's width is well above the six-point floor, so the fill is the plain
    // share.
    EXPECT_NEAR(fill(ram)->width(), ram->width() * 6.5 / 16, 0.01);
    EXPECT_NEAR(fill(ssd)->width(), ssd->width() * 0.62, 0.01);
    // 62 % is below the 90 % threshold, so the fill keeps the storage colour.
    EXPECT_EQ(fill(ssd)->property("color").value<QColor>(), StatColor::storage());
}

TEST_F(SystemTabViewTest, HiddenStatisticsAreLeftOut) {
    ASSERT_TRUE(load());
    scene.open(test::SystemTabScene::machine(), {10, 10, 10, 10, 10, 10, 10, 10});

    // Hiding three tiles leaves only the SSD tile.
    scene.settings.setHiddenStats({Stat::cpu, Stat::gpu, Stat::ram});
    harness.settle();
    EXPECT_FALSE(shown("cpuTile"));
    EXPECT_FALSE(shown("gpuTile"));
    EXPECT_FALSE(shown("ramTile"));
    ASSERT_TRUE(shown("ssdTile"));
    // One tile fills the row.
    EXPECT_NEAR(harness.rectOf(harness.itemNamed(QStringLiteral("ssdTile"))).width(),
                tabSize.width(), 0.5);
    // Network and battery are still shown, so the footer stays.
    EXPECT_TRUE(shown("footer"));

    // setHiddenStats replaces the whole set. The tiles come back, and with network and battery
    // hidden and no swap the footer goes.
    scene.settings.setHiddenStats({Stat::network, Stat::battery});
    harness.settle();
    EXPECT_FALSE(shown("footer"));
    EXPECT_TRUE(shown("cpuTile"));

    // Swap in use brings the footer back, with swap only.
    scene.source->change([](auto& values) { values.memory->swapUsed = 3ULL << 29; });
    scene.pass({10, 10, 10, 10, 10, 10, 10, 10});
    harness.settle();
    EXPECT_TRUE(shown("footer"));
    EXPECT_TRUE(says(QStringLiteral("Swap 1.5 GB")));
    // The footer is back for swap alone: the network arrow and the battery stay hidden.
    EXPECT_FALSE(harness.symbol(QStringLiteral("arrow.down")));
    EXPECT_FALSE(shown("battery"));
}

TEST_F(SystemTabViewTest, ADesktopWithoutBatteryOrGraphicsFigures) {
    ASSERT_TRUE(load());
    auto values = test::SystemTabScene::machine();
    // Without accelerator figures the GPU tile reads "unavailable" with a dash.
    values.acceleratorPercents.clear();
    // An empty list of power sources hides the battery.
    values.powerSources = std::vector<PowerSource>{};
    // 4.6e11 used of 5e11 is 92 %, above the 90 % threshold.
    values.volume = StorageStats{500'000'000'000, 40'000'000'000};
    scene.open(values, {5, 5, 5, 5, 5, 5, 5, 5});
    harness.settle();

    EXPECT_TRUE(says(QStringLiteral("unavailable")));
    EXPECT_TRUE(says(QStringLiteral("—")));
    EXPECT_FALSE(shown("battery"));
    // The footer stays for the network.
    EXPECT_TRUE(shown("footer"));
    // 92 % full.
    const QQuickItem* ssd = harness.itemNamed(QStringLiteral("ssdMeter"));
    ASSERT_TRUE(ssd);
    EXPECT_EQ(
        ssd->findChild<QQuickItem*>(QStringLiteral("meterFill"))->property("color").value<QColor>(),
        StatColor::bad());
}

// The graph follows the monitor's history: nothing for one reading, a line once there are two,
// and each new reading redraws it.
TEST_F(SystemTabViewTest, TheProcessorGraphDrawsFromTheSecondReading) {
    // Counts stroked pixels in the graph's area of a grabbed frame. It returns -1 when the graph
    // item is missing, so a missing graph is not mistaken for an empty one.
    ASSERT_TRUE(load());
    const auto strokedPixels = [this] {
        const QQuickItem* graph = harness.itemNamed(QStringLiteral("cpuSparkline"));
        if (graph == nullptr) {
            return -1;
        }
        const QImage picture = harness.grab();
        const QRect area = harness.rectOf(graph).toAlignedRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // The line in the CPU colour: blue well above red.
                count += pixel.blue() > 150 && pixel.blue() - pixel.red() > 60 ? 1 : 0;
            }
        }
        return count;
    };
    scene.open(test::SystemTabScene::machine(), {80, 80, 80, 80, 80, 80, 80, 80});
    harness.settle();
    // After opening, the model holds one reading and draws no line.
    EXPECT_EQ(strokedPixels(), 0);

    scene.pass({20, 20, 20, 20, 20, 20, 20, 20});
    harness.settle();
    const int two = strokedPixels();
    // A second reading gives a two-point line.
    EXPECT_GT(two, 0);

    scene.pass({90, 90, 90, 90, 90, 90, 90, 90});
    harness.settle();
    // A third reading adds a segment rising from 20 % to 90 %, so more pixels are stroked than
    // before.
    EXPECT_GT(strokedPixels(), two);
}

} // namespace
} // namespace orlet
