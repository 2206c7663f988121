// The tray icon of the running application against a tray host of the test's own on a private
// session bus: the menu a host reads over com.canonical.dbusmenu, its clicks, and quitting.
// Without any host: no icon, and the notch and a second start lead to the menu and settings.
#include "ChildProcess.h"
#include "DBusDaemon.h"
#include "OrletHome.h"
#include "XDesktop.h"

#include <csignal>
#include <gtest/gtest.h>
#include <regex>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

const std::string watcherName = "org.kde.StatusNotifierWatcher";
const std::string menuPath = "/MenuBar";
const std::string dbusmenu = "com.canonical.dbusmenu.";

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// One entry of a dbusmenu layout as gdbus prints it: "<(id, {properties}, [children])>".
struct LayoutEntry {
    int id = -1;
    std::string properties; ///< the text of its property dictionary
};

std::optional<LayoutEntry> entryLabelled(const std::string& layout, const std::string& label) {
    const std::size_t at = layout.find("'label': <'" + label + "'>");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t open = layout.rfind("(", at);
    const std::size_t close = layout.find("}", at);
    LayoutEntry entry;
    entry.id = std::stoi(layout.substr(open + 1));
    entry.properties = layout.substr(open, close - open + 1);
    return entry;
}

class TrayDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(false)) {
            GTEST_SKIP() << "no Xvfb: " << *missing;
        }
        ASSERT_FALSE(session_.address().empty());
        desktop_ = XDesktop::startXvfb(1440, 900);
    }

    std::string layout() const {
        const auto result =
            session_.call(item_, menuPath, dbusmenu + "GetLayout", {"0", "int32 -1", "@as []"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }

    bool click(int id) const {
        return session_
                   .call(item_, menuPath, dbusmenu + "Event",
                         {std::to_string(id), "'clicked'", "<int32 0>", "uint32 0"})
                   .exitCode == 0;
    }

    bool logs(const std::string& text, std::size_t from = 0) const {
        return eventually([&] { return orlet_->err().find(text, from) != std::string::npos; }, 20s);
    }

    DBusDaemon session_;
    std::unique_ptr<XDesktop> desktop_;
    OrletHome home_{{{"DBUS_SESSION_BUS_ADDRESS", session_.address()},
                     {"DBUS_SYSTEM_BUS_ADDRESS", session_.address()},
                     {"ORLET_LYRICS_URL", "http://127.0.0.1:9/"},
                     {"ORLET_FORECAST_URL", "http://127.0.0.1:9/"},
                     {"ORLET_GEOCODING_URL", "http://127.0.0.1:9/"}}};
    std::unique_ptr<BackgroundProcess> orlet_;
    std::string item_; ///< the tray item's bus name
};

TEST_F(TrayDesktop, AHostReadsTheMenuClicksItAndQuitsThroughIt) {
    const auto watcher = session_.launch({ORLET_TRAY_WATCHER});
    ASSERT_TRUE(eventually([&] { return session_.hasOwner(watcherName); })) << watcher->err();
    orlet_ = home_.start(*desktop_);
    ASSERT_TRUE(watcher->waitForOut("item ", 20s)) << orlet_->err();
    std::smatch match;
    const std::string out = watcher->out();
    ASSERT_TRUE(std::regex_search(out, match, std::regex("item (\\S+)"))) << out;
    item_ = match[1];

    // The entries in order, with their kinds, states and keys.
    std::string menu;
    ASSERT_TRUE(eventually([&] {
        menu = layout();
        return menu.find("Quit Orlet") != std::string::npos;
    })) << menu;
    std::size_t last = 0;
    for (const char* label :
         {"Toggle Notch", "Keep Awake", "Keep Awake Until I Turn It Off", "Keep Awake for 1 Hour",
          "Keep Awake for 3 Hours", "Keep Awake While an App Runs", "Demo Live Activity",
          "Show on All Displays", "Settings…", "Quit Orlet"}) {
        const std::size_t at = menu.find("'label': <'" + std::string(label) + "'>");
        ASSERT_NE(at, std::string::npos) << label << "\n" << menu;
        EXPECT_GT(at, last) << label << " out of order";
        last = at;
    }
    EXPECT_EQ(menu.find("Check for Updates"), std::string::npos);
    EXPECT_EQ(menu.find("On: "), std::string::npos) << "keep-awake starts off";

    const auto demo = entryLabelled(menu, "Demo Live Activity");
    const auto allDisplays = entryLabelled(menu, "Show on All Displays");
    const auto settings = entryLabelled(menu, "Settings…");
    const auto quit = entryLabelled(menu, "Quit Orlet");
    ASSERT_TRUE(demo && allDisplays && settings && quit) << menu;
    EXPECT_NE(demo->properties.find("'toggle-type': <'checkmark'>"), std::string::npos)
        << demo->properties;
    EXPECT_NE(demo->properties.find("'toggle-state': <0>"), std::string::npos) << demo->properties;
    EXPECT_NE(allDisplays->properties.find("'toggle-state': <1>"), std::string::npos)
        << allDisplays->properties;
    EXPECT_NE(quit->properties.find("'shortcut': <[['Control', 'Q']]>"), std::string::npos)
        << quit->properties;
    EXPECT_NE(settings->properties.find("'shortcut': <[['Control', ','"), std::string::npos)
        << settings->properties;

    // A click on the demo shows its wings, and the menu reads the new state.
    const std::size_t before = orlet_->err().size();
    ASSERT_TRUE(click(demo->id));
    EXPECT_TRUE(logs("Live activity: demo", before)) << orlet_->err();
    EXPECT_TRUE(eventually([&] {
        const auto now = entryLabelled(layout(), "Demo Live Activity");
        return now && now->properties.find("'toggle-state': <1>") != std::string::npos;
    }));

    const auto quitNow = entryLabelled(layout(), "Quit Orlet");
    ASSERT_TRUE(quitNow);
    ASSERT_TRUE(click(quitNow->id));
    const auto exit = orlet_->waitForExit(10s);
    ASSERT_TRUE(exit.has_value()) << "still running";
    EXPECT_EQ(exit->code, 0) << orlet_->err();
    EXPECT_EQ(exit->signal, 0);
}

TEST_F(TrayDesktop, WithoutAHostTheNotchAndASecondStartLeadToTheMenuAndSettings) {
    orlet_ = home_.start(*desktop_);
    ASSERT_TRUE(eventually([&] { return desktop_->windowsNamed("Orlet").size() == 1; }))
        << orlet_->err();
    ASSERT_TRUE(logs("No system tray")) << orlet_->err();
    ASSERT_TRUE(logs("first frame")) << orlet_->err();
    const WindowInfo panel = desktop_->windowsNamed("Orlet").front();

    // A right click on the body opens the menu at the pointer. Qt names a menu's window in
    // _NET_WM_NAME only, so its plain name is empty.
    const int x = panel.frame.x + panel.frame.width / 2;
    desktop_->movePointer(x, 2);
    // Once the notch has opened under the pointer, it takes clicks.
    ASSERT_TRUE(eventually([&] {
        return desktop_->screenshot(home_.path() / "screen.png").blackRunWidth(5, x) > 400;
    })) << orlet_->err();
    const auto menus = [&] {
        std::vector<WindowInfo> found;
        for (const WindowInfo& window : desktop_->windowsNamed("")) {
            if (window.frame.width > 100 && window.frame.height > 100) {
                found.push_back(window);
            }
        }
        return found;
    };
    ASSERT_TRUE(menus().empty());
    desktop_->click(x, 2, 3);
    ASSERT_TRUE(eventually([&] { return menus().size() == 1; })) << orlet_->err();
    const PixelRect menu = menus().front().frame;
    EXPECT_TRUE(menu.contains(x + 1, 3)) << menu.x << "," << menu.y;
    ChildProcess::run({"xdotool", "key", "Escape"}, desktop_->environment());
    EXPECT_TRUE(eventually([&] { return menus().empty(); }));

    // Started again from the launcher: the settings window opens, and the second copy leaves.
    ASSERT_TRUE(desktop_->windowsNamed("Orlet Settings").empty());
    const auto second = home_.start(*desktop_);
    const auto exit = second->waitForExit(10s);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 0);
    EXPECT_TRUE(eventually([&] { return desktop_->windowsNamed("Orlet Settings").size() == 1; }))
        << orlet_->err();
    EXPECT_EQ(occurrences(orlet_->err(), "No system tray"), 1u) << orlet_->err();

    // The session ending while the menu is open ends Orlet too.
    desktop_->click(x, 2, 3);
    ASSERT_TRUE(eventually([&] { return menus().size() == 1; })) << orlet_->err();
    orlet_->signal(SIGTERM);
    const auto ended = orlet_->waitForExit(10s);
    ASSERT_TRUE(ended.has_value()) << "a menu kept Orlet running\n" << orlet_->err();
    EXPECT_EQ(ended->code, 0) << orlet_->err();
}

} // namespace
} // namespace orlet::test
