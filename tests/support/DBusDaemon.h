#pragma once

#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "XDesktop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orlet::test {

// A dbus-daemon of the test's own, with nothing to activate and nobody's services on it, that
// stands in for a session or a system bus; gone with the object and everything it started.
class DBusDaemon {
public:
    DBusDaemon();
    DBusDaemon(const DBusDaemon&) = delete;
    DBusDaemon& operator=(const DBusDaemon&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }
    // Where the bus listens; a test may keep files of its own there.
    const std::filesystem::path& directory() const { return directory_.path(); }

    // `gdbus call` on this bus: method is "interface.Member", arguments in GVariant text.
    ChildProcess::Result call(const std::string& destination, const std::string& object,
                              const std::string& method,
                              const std::vector<std::string>& arguments = {}) const;
    bool hasOwner(const std::string& name) const;

    // `argv` with this bus as both its system and its session bus.
    std::unique_ptr<BackgroundProcess> launch(const std::vector<std::string>& argv) const;

    // python3-dbusmock with `templateName` (a name or a file) and `options` (a log file, its
    // parameters), on this bus as the system or session bus the template asks for; started
    // once `name` is owned, else nothing.
    std::unique_ptr<BackgroundProcess> mock(const std::string& templateName,
                                            const std::string& name,
                                            const std::vector<std::string>& options = {}) const;

private:
    TemporaryDirectory directory_{"/tmp/orlet-bus-"};
    std::unique_ptr<BackgroundProcess> daemon_;
    std::string address_;
};

} // namespace orlet::test
