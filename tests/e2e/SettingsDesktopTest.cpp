// The settings window in the running application, opened by a second start's URL, read over
// AT-SPI and clicked with the real pointer; what it changes shows on the closed notch.
#include "OpenNotchDesktop.h"

#include <fstream>
#include <iterator>

namespace orlet::test {
namespace {

// The closed notch; CPU wings widen it by far more than its rounding.
constexpr int notchWidth = 190;
constexpr int widenedBy = 60;

class SettingsDesktop : public OpenNotchDesktop {
protected:
    // A second start hands `url` to the running application and leaves.
    void open(const std::string& url) {
        const auto second = home_.start(*desktop_, {url});
        const auto exit = second->waitForExit(10s);
        ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
        EXPECT_EQ(exit->code, 0) << second->err();
    }

    // A real click on the object called `name` with a role matching the pattern `role`.
    void click(const std::string& role, const std::string& name) {
        const auto target =
            waitFor([&](const Accessible& a) { return matches(a.role, role) && a.name == name; });
        ASSERT_TRUE(target) << name << " not found:\n" << tree_ << orlet_->err();
        desktop_->click(target->centreX(), target->centreY());
    }

    // The black run through the middle of the screen's top row.
    int closedNotchWidth() { return screenshot("top").blackRunWidth(0, middle); }

    // The closed notch as it is alone, or widened by wings or a pop-up beside it.
    ::testing::AssertionResult closedNotchIs(bool widened) {
        int seen = 0;
        if (eventually([&] {
                seen = closedNotchWidth();
                return widened ? seen >= notchWidth + widenedBy : std::abs(seen - notchWidth) <= 8;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "closed notch " << seen << " wide\n"
                                             << orlet_->err();
    }

    // Whether the stored defaults hold `text`, once the store wrote them.
    bool stores(const std::string& text) const {
        return eventually([&] { return storedDefaults().find(text) != std::string::npos; });
    }

    bool forgets(const std::string& text) const {
        return eventually([&] { return storedDefaults().find(text) == std::string::npos; });
    }

    // Keys typed into whatever has the keyboard focus.
    void keys(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess::run(argv, desktop_->environment());
    }

    std::string storedDefaults() const {
        std::ifstream file(home_.path() / "config" / "orlet" / "defaults.json");
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

// The pane buttons are checkable: screen readers call them check boxes.
const std::string paneButton = "check box|(push|toggle) button";

TEST_F(SettingsDesktop, AURLOpensTheWindowAndThePaneButtonsSwitchPanesByName) {
    startOrlet();
    EXPECT_FALSE(waitFor("check box", "Open Orlet at login", 1s)) << tree_;

    open("orlet://settings");
    ASSERT_TRUE(waitFor("check box", "Open Orlet at login")) << tree_ << orlet_->err();

    struct Step {
        std::string pane;
        std::string role;
        std::string shows;
    };
    const Step steps[] = {
        {"System", "check box", "Show CPU on the closed notch"},
        {"HUD & Alerts", "check box", "Show volume and brightness in the notch"},
        {"Appearance", "(push|toggle) button|check box", "Midnight"},
        {"General", "check box", "Open Orlet at login"},
    };
    for (const Step& step : steps) {
        click(paneButton, step.pane);
        EXPECT_TRUE(waitFor([&](const Accessible& a) {
            return matches(a.role, step.role) && a.name == step.shows;
        })) << step.pane
            << ":\n"
            << tree_;
    }
    // The choice is stored for the next opening.
    EXPECT_TRUE(stores("\"settings.pane\": \"general\"")) << storedDefaults();
}

TEST_F(SettingsDesktop, PinningTheCpuGivesTheClosedNotchItsWingsAndUnpinningTakesThemAway) {
    startOrlet();
    ASSERT_TRUE(closedNotchIs(false));

    open("orlet://settings/system");
    click("check box", "Show CPU on the closed notch");
    EXPECT_TRUE(closedNotchIs(true));
    EXPECT_TRUE(stores("\"stats.pinCPU\": true")) << storedDefaults();

    click("check box", "Show CPU on the closed notch");
    EXPECT_TRUE(closedNotchIs(false));
}

TEST_F(SettingsDesktop, TheTabsPaneStoresACityOnReturnForgetsAnEmptyOneAndPreviewsAnAlert) {
    startOrlet();
    open("orlet://settings/tabs");
    click("text", "City");
    keys({"type", "--delay", "20", "Oslo"});
    keys({"key", "Return"});
    EXPECT_TRUE(stores("\"weather.city\": \"Oslo\"")) << storedDefaults();

    // Emptied, the weather follows the location again.
    click("text", "City");
    keys({"key", "ctrl+a", "BackSpace", "Return"});
    EXPECT_TRUE(forgets("Oslo")) << storedDefaults();
    EXPECT_TRUE(stores("\"weather.city\": \"\"")) << storedDefaults();

    // A preview button pops its kind of alert out of the closed notch.
    ASSERT_TRUE(closedNotchIs(false));
    click("(push|toggle) button", "Heavy rain");
    EXPECT_TRUE(closedNotchIs(true));
}

} // namespace
} // namespace orlet::test
