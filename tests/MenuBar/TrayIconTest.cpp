/*
 * Tests the tray icon against an injected tray-availability check, a manual clock and a
 * menu-filling callback that counts its calls and leaves one Quit action. The icon follows the
 * show-menu-bar-icon setting and fills its menu again each time the menu is about to show. Without
 * a tray it checks again every recheck interval and logs the missing tray once.
 */
#include "MenuBar/TrayIcon.h"

#include "NoLoginItem.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace orlet {
namespace {

// A tray icon whose desktop has a tray or not as the test says, over its own defaults.
class TrayIconTest : public testing::Test {
protected:
    std::unique_ptr<TrayIcon> makeTray() {
        return std::make_unique<TrayIcon>(TrayIcon::Environment{
            clock_,
            settings_,
            [this] { return trayAvailable_; },
            [this](QMenu& menu) {
                ++fills_;
                // Cleared first so each fill leaves exactly one action, whatever the menu held
                // before.
                menu.clear();
                menu.addAction(QStringLiteral("Quit Orlet"));
            },
        });
    }

    int missingLines() const {
        return static_cast<int>(std::count_if(
            log_.lines().begin(), log_.lines().end(), [](const test::LogCapture::Line& line) {
                // Counts only the missing-tray warning, whatever else the tray logs.
                return line.message.startsWith(QLatin1String("No system tray"));
            }));
    }

    // Declared first so it captures messages from the tray's construction onward.
    test::LogCapture log_;
    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    test::NoLoginItem loginItem_;
    AppSettings settings_{store_, loginItem_};
    bool trayAvailable_ = true;
    int fills_ = 0;
};

TEST_F(TrayIconTest, ShowsOrletsIconAndMenuAndFollowsTheSetting) {
    auto tray = makeTray();
    ASSERT_TRUE(tray->isShown());
    EXPECT_EQ(tray->icon()->toolTip(), QStringLiteral("Orlet"));
    EXPECT_FALSE(tray->icon()->icon().pixmap(16, 16).isNull());
    ASSERT_EQ(tray->icon()->contextMenu(), tray->menu());
    EXPECT_EQ(tray->menu()->actions().size(), 1);

    const int before = fills_;
    // Emitting the signal by hand stands in for the menu opening.
    emit tray->menu()->aboutToShow();
    EXPECT_EQ(fills_, before + 1) << "built again on opening";

    settings_.setShowMenuBarIcon(false);
    EXPECT_FALSE(tray->isShown());
    // Turned off, the tray also drops its menu.
    EXPECT_EQ(tray->menu(), nullptr);
    settings_.setShowMenuBarIcon(true);
    EXPECT_TRUE(tray->isShown());
    EXPECT_EQ(missingLines(), 0);
}

TEST_F(TrayIconTest, WithoutATraySaysSoOnceAndShowsUpWhenOneStarts) {
    trayAvailable_ = false;
    auto tray = makeTray();
    EXPECT_FALSE(tray->isShown());
    EXPECT_EQ(missingLines(), 1);

    // Three more checks without a tray add no second warning.
    clock_.advance(TrayIcon::recheckInterval * 3);
    EXPECT_FALSE(tray->isShown());
    EXPECT_EQ(missingLines(), 1) << "said once, not at every look";

    trayAvailable_ = true;
    // The first check after a tray appears shows the icon.
    clock_.advance(TrayIcon::recheckInterval);
    EXPECT_TRUE(tray->isShown());
}

TEST_F(TrayIconTest, TurnedOffItNeitherLooksForATrayNorComplains) {
    settings_.setShowMenuBarIcon(false);
    trayAvailable_ = false;
    auto tray = makeTray();
    // A tray becomes available, but with the setting off no check shows the icon or logs anything.
    trayAvailable_ = true;
    clock_.advance(TrayIcon::recheckInterval * 2);
    EXPECT_FALSE(tray->isShown());
    EXPECT_EQ(missingLines(), 0);
}

TEST(TrayIconImage, TheBuiltInIconDrawsAtTraySizes) {
    const QIcon icon = TrayIcon::appIcon();
    for (const int size : {16, 22, 32}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_FALSE(image.isNull()) << size;
        // Dark notch at the top middle, the lighter square below it.
        EXPECT_LT(qGray(image.pixel(size / 2, size / 8 + 1)), 60) << size;
        EXPECT_GT(qGray(image.pixel(size / 2, size * 3 / 4)), 80) << size;
    }
}

} // namespace
} // namespace orlet
