/*
 * Starts a headless mutter with Xwayland on a private session bus, and drives its pointer through
 * a Python helper that reads commands from a named pipe. start brings the pieces up in a fixed
 * order: bus, compositor, Xwayland display, X11 cookie, remote-desktop name, then the pipe and
 * driver. Each step throws with the collected log when it fails. The returned object hands out
 * environments for X11 and Wayland clients, and sends pointer commands one at a time, each waiting
 * for the driver's acknowledgement. The destructor stops everything started.
 */
#include "MutterDesktop.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

// The Wayland socket name, shared by mutter's command line and waylandEnvironment so clients find
// the same socket in the runtime folder.
const char* const waylandName = "orlet-wayland";
const char* const path = "/usr/bin:/bin";

// Looks only in /usr/bin, so a tool installed elsewhere counts as missing.
bool installed(const std::string& program) {
    return ::access(("/usr/bin/" + program).c_str(), X_OK) == 0;
}

// Xwayland's display as mutter announces it: "Using public X11 display :3, (using :4 for ...".
std::optional<std::string> announcedDisplay(const std::string& log) {
    const std::string marker = "Using public X11 display ";
    const std::size_t at = log.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // For "Using public X11 display :3, (using :4 for ..." the text runs from just after the
    // marker to the first comma, giving ":3".
    const std::size_t start = at + marker.size();
    const std::size_t end = log.find(',', start);
    // A line not yet written out up to its comma gives nothing, so the caller's polling simply
    // tries again.
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return log.substr(start, end - start);
}

// mutter writes the cookie for its clients next to the server's own, both in the runtime
// folder; the one that lets a client in is the clients'.
std::optional<std::string> clientAuthority(const std::filesystem::path& runtime,
                                           const std::string& display) {
    for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
        // rfind at position 0 is a prefix test: only files whose names start with the cookie
        // prefix are tried.
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) != 0) {
            continue;
        }
        ::setenv("XAUTHORITY", entry.path().c_str(), 1);
        if (Display* connection = XOpenDisplay(display.c_str())) {
            XCloseDisplay(connection);
            return entry.path().string();
        }
    }
    ::unsetenv("XAUTHORITY");
    return std::nullopt;
}

} // namespace

std::optional<std::string> MutterDesktop::missingTools() {
    std::string missing;
    for (const std::string program : {"mutter", "Xwayland", "dbus-daemon", "python3"}) {
        if (!installed(program)) {
            // Joins names with commas; with mutter and python3-gi absent the result is "not
            // installed: mutter, python3-gi".
            missing += (missing.empty() ? "" : ", ") + program;
        }
    }
    if (!std::filesystem::exists("/usr/lib/python3/dist-packages/gi")) {
        missing += (missing.empty() ? "" : ", ") + std::string("python3-gi");
    }
    if (!missing.empty()) {
        return "not installed: " + missing;
    }
    return std::nullopt;
}

std::unique_ptr<MutterDesktop> MutterDesktop::start(int width, int height) {
    std::unique_ptr<MutterDesktop> desktop(new MutterDesktop);
    // An empty address means the private bus daemon did not come up, and mutter would be given no
    // bus.
    if (desktop->bus_.address().empty()) {
        throw std::runtime_error("the private session bus did not start");
    }
    ::chmod(desktop->runtime_.path().c_str(), 0700);
    desktop->mutter_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"mutter", "--headless", "--wayland", "--virtual-monitor",
                                 std::to_string(width) + "x" + std::to_string(height),
                                 std::string("--wayland-display=") + waylandName},
        Environment{{"PATH", path},
                    {"HOME", desktop->runtime_.path().string()},
                    {"XDG_RUNTIME_DIR", desktop->runtime_.path().string()},
                    {"DBUS_SESSION_BUS_ADDRESS", desktop->bus_.address()},
                    // The machine's own GNOME settings stay out.
                    {"GSETTINGS_BACKEND", "memory"}});
    std::optional<std::string> display;
    // The assignment inside the predicate keeps the last parse, and that result is checked below
    // rather than eventually's return value.
    eventually([&] { return (display = announcedDisplay(desktop->mutter_->err())).has_value(); },
               30s);
    if (!display) {
        throw std::runtime_error("mutter announced no Xwayland display:\n" + desktop->log());
    }
    desktop->x11Display_ = *display;
    std::optional<std::string> authority;
    // Each try also sets XAUTHORITY in this process as a side effect of clientAuthority.
    eventually(
        [&] {
            return (authority = clientAuthority(desktop->runtime_.path(), *display)).has_value();
        },
        30s);
    if (!authority) {
        throw std::runtime_error("Xwayland " + *display + " lets no client in:\n" + desktop->log());
    }
    desktop->xauthority_ = *authority;
    // The remote-desktop name on the private bus is what the pointer driver talks to, so it must
    // be owned before the driver starts.
    if (!eventually([&] { return desktop->bus_.hasOwner("org.gnome.Mutter.RemoteDesktop"); },
                    30s)) {
        throw std::runtime_error("mutter offers no remote desktop:\n" + desktop->log());
    }

    const auto fifo = desktop->runtime_.path() / "pointer";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the pointer driver's pipe");
    }
    desktop->pointer_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/python3", ORLET_MUTTER_POINTER, fifo.string()},
        Environment{{"PATH", path}, {"DBUS_SESSION_BUS_ADDRESS", desktop->bus_.address()}});
    // The driver prints "ready" on its output once it is listening; its error output goes into the
    // exception.
    if (!desktop->pointer_->waitForOut("ready\n", 30s)) {
        throw std::runtime_error("the pointer driver did not start: " + desktop->pointer_->err());
    }
    // The driver opened its end for reading: this open does not block.
    desktop->commands_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (desktop->commands_ < 0) {
        throw std::runtime_error("cannot open the pointer driver's pipe");
    }
    // Any throw above destroys the half-built object, whose destructor copes with missing
    // processes and a pipe that was never opened.
    return desktop;
}

// Closing the pipe first ends the driver's input before it is stopped. The bus and then the
// runtime folder go after this body, as members are destroyed in reverse order of declaration.
MutterDesktop::~MutterDesktop() {
    if (commands_ >= 0) {
        ::close(commands_);
    }
    pointer_.reset();
    // Xwayland ends with its compositor.
    mutter_.reset();
}

// HOME is the runtime folder, the same one mutter was given.
Environment MutterDesktop::x11Environment() const {
    return {{"DISPLAY", x11Display_},
            {"XAUTHORITY", xauthority_},
            {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
            {"PATH", path},
            {"HOME", runtime_.path().string()}};
}

// Wayland clients look for the socket named by WAYLAND_DISPLAY inside XDG_RUNTIME_DIR.
Environment MutterDesktop::waylandEnvironment() const {
    return {{"WAYLAND_DISPLAY", waylandName},
            {"XDG_RUNTIME_DIR", runtime_.path().string()},
            {"GDK_BACKEND", "wayland"},
            {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
            {"PATH", path},
            {"HOME", runtime_.path().string()}};
}

std::string MutterDesktop::log() const {
    std::string text = mutter_ ? mutter_->err() : std::string();
    if (pointer_) {
        text += pointer_->err();
    }
    // Keeps only the last 4000 characters: a 10000-character log yields characters 6000 to 9999.
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// One line per command. The driver answers "done N", where N counts the commands sent so far, so
// the third command waits for "done 3". This ties each acknowledgement to its own command.
void MutterDesktop::send(const std::string& command) {
    const std::string line = command + "\n";
    // A short or failed write means the reader is no longer there.
    if (::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("the pointer driver is gone: " + log());
    }
    ++sent_;
    if (!pointer_->waitForOut("done " + std::to_string(sent_) + "\n", 10s)) {
        throw std::runtime_error("the pointer driver did not do \"" + command + "\": " + log());
    }
}

void MutterDesktop::movePointer(int x, int y) {
    send("move " + std::to_string(x) + " " + std::to_string(y));
}

void MutterDesktop::click(int x, int y) {
    // Moving first makes the press and release land at (x, y); each of the three sends waits for
    // its acknowledgement.
    movePointer(x, y);
    send("press 272");
    send("release 272");
}

std::vector<WindowInfo> MutterDesktop::x11WindowsNamed(const std::string& name) const {
    return windowsNamedOn(x11Display_, name);
}

} // namespace orlet::test
