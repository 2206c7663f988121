// The settings window of the running application, opened by URL on the pane a welcome window
// would choose, and a coding agent switched on and off there the way a person does: found over
// AT-SPI, clicked with the real pointer, its own settings file read back.
#include "OpenNotchDesktop.h"

#include <fstream>
#include <sstream>

namespace orlet::test {
namespace {

class SettingsConnectionsDesktop : public OpenNotchDesktop {
protected:
    void open(const std::string& url) {
        const auto second = home_.start(*desktop_, {url});
        const auto exit = second->waitForExit(15s);
        ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
        EXPECT_EQ(exit->code, 0) << second->err();
    }

    std::string claudeSettings() const {
        std::ifstream in(home_.path() / ".claude" / "settings.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SettingsConnectionsDesktop, ClaudeCodeConnectsAndDisconnectsFromItsSwitch) {
    std::filesystem::create_directories(home_.path() / ".claude");
    home_.writeDefaults(R"({"settings.pane": "connections"})");
    startOrlet();
    open("orlet://settings");

    const auto toggle = waitFor("check box", "Claude Code");
    ASSERT_TRUE(toggle) << tree_ << orlet_->err();
    EXPECT_FALSE(waitFor("label", "Connected", 1s)) << tree_;
    EXPECT_FALSE(std::filesystem::exists(home_.path() / ".claude" / "settings.json"));

    desktop_->click(toggle->centreX(), toggle->centreY());
    ASSERT_TRUE(waitFor("label", "Connected")) << tree_;
    EXPECT_TRUE(waitFor("label", "Changes ~/\\.claude/settings\\.json", 2s)) << tree_;
    const std::string written = claudeSettings();
    EXPECT_NE(written.find("agent-hook claude"), std::string::npos) << written;
    EXPECT_NE(written.find(std::filesystem::path(ORLET_APP_PATH).parent_path() / "orlet"),
              std::string::npos)
        << written;

    // The row grew by the connected line: the switch is found again where it is now.
    const auto connected = waitFor("check box", "Claude Code");
    ASSERT_TRUE(connected) << tree_;
    desktop_->click(connected->centreX(), connected->centreY());
    ASSERT_TRUE(eventually(
        [&] { return !std::filesystem::exists(home_.path() / ".claude" / "settings.json"); }, 10s))
        << claudeSettings();
    EXPECT_TRUE(eventually([&] { return !waitFor("label", "Connected", 500ms); }, 10s)) << tree_;
}

} // namespace
} // namespace orlet::test
