#pragma once

#include "TemporaryDirectory.h"
#include "XDesktop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orlet::test {

// The application with a home, configuration and runtime folder of its own, so runs side by
// side never share a socket or a setting. The program is ORLET_APP_PATH of the test target.
class OrletHome {
public:
    // `extra` goes to every start and to the helper: private bus addresses, log rules.
    explicit OrletHome(Environment extra = {});

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path runtime() const { return path() / "run"; }
    // Where the application listens for the helper.
    std::filesystem::path apiSocket() const;
    // Where a running instance waits for the URLs of a second start.
    std::filesystem::path instanceSocket() const { return runtime() / "orlet-instance"; }

    // Replaces the settings with `json` (an object). A home is one of a returning user, who
    // has seen the welcome window, unless asFirstRun() said otherwise.
    void writeDefaults(const std::string& json) const;
    // The next start is the user's first: the welcome window shows.
    void asFirstRun();
    // Lets the `orlet` helper run from this test report activities, as the user would have;
    // the helper's client id.
    std::string allowHelper() const;

    std::unique_ptr<BackgroundProcess> start(const XDesktop& desktop,
                                             std::vector<std::string> arguments = {},
                                             const Environment& extra = {}) const;

    // What the application and the helper share: the home (and so the socket) and settings.
    Environment environment() const;

private:
    TemporaryDirectory folder_;
    Environment extra_;
    bool greeted_ = true;
};

} // namespace orlet::test
