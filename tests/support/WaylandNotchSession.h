#pragma once

#include "OrletHome.h"
#include "WaylandDesktop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orlet::test {

// Orlet's notch on a private Wayland desktop, with a native window below it and a pointer of
// the test's own, started once for a whole test executable and gone with the object.
class WaylandNotchSession {
public:
    struct Programs {
        std::string orlet;
        std::string window;  ///< prints "shown" once mapped and "press X Y" for each press
        std::string pointer; ///< takes one step a line on descriptor 3, prints "done N"
    };

    // `extent` is the desktop's WIDTHxHEIGHT; `orletEnvironment` adds to Orlet's own.
    WaylandNotchSession(std::unique_ptr<WaylandDesktop> desktop, const Programs& programs,
                        const std::string& extent, const std::vector<std::string>& windowArguments,
                        const Environment& orletEnvironment);
    ~WaylandNotchSession();
    WaylandNotchSession(const WaylandNotchSession&) = delete;
    WaylandNotchSession& operator=(const WaylandNotchSession&) = delete;

    WaylandDesktop& desktop() { return *desktop_; }
    BackgroundProcess& orlet() { return *orlet_; }
    BackgroundProcess& window() { return *window_; }

    // Orlet has drawn its first frame, the window shows and the pointer is ready.
    ::testing::AssertionResult ready() const;
    // One pointer step, done once the compositor has it.
    ::testing::AssertionResult step(const std::string& line);

private:
    std::unique_ptr<WaylandDesktop> desktop_;
    OrletHome home_;
    std::unique_ptr<BackgroundProcess> window_;
    std::unique_ptr<BackgroundProcess> pointer_;
    std::unique_ptr<BackgroundProcess> orlet_;
    int steps_ = -1; ///< where the pointer's steps are written
    int done_ = 0;
};

} // namespace orlet::test
