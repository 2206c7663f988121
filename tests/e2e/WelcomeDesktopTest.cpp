// The welcome window of the running application on a desktop of its own, read over AT-SPI and
// driven with real key presses.
#include "OpenNotchDesktop.h"

namespace orlet::test {
namespace {

class WelcomeDesktop : public OpenNotchDesktop {
protected:
    // A real key press, delivered to whichever window has the focus.
    void press(const std::string& key) {
        Environment environment = desktop_->environment();
        const ChildProcess::Result pressed =
            ChildProcess::run({"xdotool", "key", key}, environment);
        ASSERT_EQ(pressed.exitCode, 0) << pressed.err;
    }

    // A second start hands the URL to the running one and leaves.
    void open(const std::string& url, const Environment& extra = {}) {
        const auto second = home_.start(*desktop_, {url}, extra);
        const auto exit = second->waitForExit(15s);
        ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
        EXPECT_EQ(exit->code, 0) << second->err();
    }

    bool inTree(const std::string& role, const std::string& pattern) const {
        return std::any_of(tree_.begin(), tree_.end(), [&](const Accessible& a) {
            return a.role == role && matches(a.name, pattern);
        });
    }
};

TEST_F(WelcomeDesktop, FirstRunGreetsOnceAndTheURLBringsItBackWhereItWasLeft) {
    home_.asFirstRun();
    startOrlet();
    ASSERT_TRUE(waitFor("push button", "Next")) << tree_ << orlet_->err();
    ASSERT_TRUE(waitFor("label", "Welcome to Orlet")) << tree_;
    EXPECT_FALSE(inTree("push button", "Back")) << tree_;

    // The window came up with the focus, and Return presses "Next".
    press("Return");
    ASSERT_TRUE(waitFor("label", "Everything else is optional")) << tree_ << orlet_->err();
    ASSERT_TRUE(waitFor("push button", "Back")) << tree_;

    press("Escape");
    ASSERT_TRUE(eventually([&] {
        tree_ = accessibles();
        return !inTree("push button", "Back|Next");
    })) << "still shown:\n"
        << tree_;

    // Brought back by a start from the launcher: the window carries that start's id, which
    // ends the launcher's feedback and lets the window manager weigh the activation.
    open("orlet://welcome", {{"DESKTOP_STARTUP_ID", "launcher-7_TIME4242"}});
    ASSERT_TRUE(waitFor("label", "Everything else is optional")) << tree_ << orlet_->err();
    EXPECT_TRUE(waitFor("push button", "Back", 2s)) << tree_;
    screenshot("shown-again");
    const auto windows = desktop_->windowsNamed("Welcome to Orlet");
    ASSERT_EQ(windows.size(), 1u);
    const ChildProcess::Result property =
        ChildProcess::run({"xprop", "-id", std::to_string(windows.front().id), "_NET_STARTUP_ID"},
                          desktop_->environment());
    EXPECT_NE(property.out.find("\"launcher-7_TIME4242\""), std::string::npos) << property.out;

    orlet_->stop();
    startOrlet();
    EXPECT_FALSE(waitFor("push button", "Next|Back|Start Using Orlet", 5s))
        << "a second start greets again:\n"
        << tree_;
}

} // namespace
} // namespace orlet::test
