/*
 * Runs a private dbus-daemon from a configuration written into a temporary folder, listening on a
 * socket in that folder, and takes its address from the first line it prints. call runs `gdbus
 * call` against that address, hasOwner asks the bus itself through NameHasOwner, and launch starts
 * programs that see this bus as both their system and their session bus. mock builds on launch to
 * start python3-dbusmock, then waits until the requested name is owned.
 */
#include "DBusDaemon.h"

#include <chrono>
#include <fstream>

namespace orlet::test {

// directory_ is declared first, so the folder exists before the configuration is written into it.
DBusDaemon::DBusDaemon() {
    // No <servicedir>: a call to a missing service fails at once instead of starting a real one.
    const auto config = directory_.path() / "bus.conf";
    // EXTERNAL authentication and a default policy that allows sending to, owning and
    // eavesdropping on any name.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << directory_.path().string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    // --print-address=1 writes the bus address to the daemon's stdout, which BackgroundProcess
    // captures.
    daemon_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address=1",
                                 "--config-file=" + config.string()},
        Environment{{"PATH", "/usr/bin:/bin"}});
    // Waits up to 20 s for the first full line; if none arrives, address_ stays empty.
    if (daemon_->waitForOut("\n", std::chrono::seconds(20))) {
        address_ = daemon_->out().substr(0, daemon_->out().find('\n'));
    }
}

ChildProcess::Result DBusDaemon::call(const std::string& destination, const std::string& object,
                                      const std::string& method,
                                      const std::vector<std::string>& arguments) const {
    // Extra arguments follow the method as separate gdbus arguments, in GVariant text.
    std::vector<std::string> argv = {"gdbus",    "call",      "--address",     address_,
                                     "--dest",   destination, "--object-path", object,
                                     "--method", method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Names outside ASCII print as themselves, not as "?".
    return ChildProcess::run(argv, {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}});
}

bool DBusDaemon::hasOwner(const std::string& name) const {
    // gdbus prints a boolean reply as "(true,)\n"; anything else, including a failed call, counts
    // as not owned.
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", {name})
               .out == "(true,)\n";
}

std::unique_ptr<BackgroundProcess> DBusDaemon::launch(const std::vector<std::string>& argv) const {
    // HOME is the bus folder, so files the program keeps per user land there and are removed with
    // it.
    return std::make_unique<BackgroundProcess>(argv,
                                               Environment{{"PATH", "/usr/bin:/bin"},
                                                           {"HOME", directory_.path().string()},
                                                           {"DBUS_SYSTEM_BUS_ADDRESS", address_},
                                                           {"DBUS_SESSION_BUS_ADDRESS", address_}});
}

std::unique_ptr<BackgroundProcess> DBusDaemon::mock(const std::string& templateName,
                                                    const std::string& name,
                                                    const std::vector<std::string>& options) const {
    std::vector<std::string> argv = {"/usr/bin/python3", "-m", "dbusmock", "--template",
                                     templateName};
    argv.insert(argv.end(), options.begin(), options.end());
    auto process = launch(argv);
    // Polls for up to 30 s; if the name is never owned, the started process is dropped with
    // `process` and nothing is returned.
    if (!eventually([&] { return hasOwner(name); }, std::chrono::seconds(30))) {
        return nullptr;
    }
    return process;
}

} // namespace orlet::test
