/*
 * Starts a private headless Wayland compositor, either sway or KWin's virtual backend, inside a
 * fresh temporary folder, and lets tests run clients against it, send sway commands over its IPC
 * socket and take screenshots with grim. Each start function builds a runtime folder, launches the
 * compositor as a BackgroundProcess with an environment of its own, then polls with eventually
 * until the compositor's socket appears; on failure it returns nullptr and the half-built object
 * is destroyed with it. The socket path found at start is what environment() and screenshot() give
 * clients as WAYLAND_DISPLAY, and the sway IPC path is what swaymsg() talks to. outputs_ counts
 * outputs so addOutput can predict sway's HEADLESS-N names.
 */
#include "WaylandDesktop.h"

#include "ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace orlet::test {
namespace {

namespace fs = std::filesystem;

// Fixed search path given to every child, so the compositor and its tools do not depend on the
// test runner's own PATH.
const std::string path = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

// The WIDTHxHEIGHT form that sway's "resolution" takes, e.g. 1920 and 1080 give "1920x1080".
std::string mode(const WaylandDesktop::Output& output) {
    return std::to_string(output.width) + "x" + std::to_string(output.height);
}

// x and y separated by a space, as sway's "position" takes them; e.g. 1920 and 0 give "1920 0".
std::string position(const WaylandDesktop::Output& output) {
    return std::to_string(output.x) + " " + std::to_string(output.y);
}

// Looks for each tool in three fixed folders only, not in PATH, and returns the absent ones
// comma-separated, e.g. "not installed: grim, convert", or nullopt when every tool was found.
std::optional<std::string> missing(std::initializer_list<const char*> tools) {
    std::string missing;
    for (const char* tool : tools) {
        bool found = false;
        for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
            // Short-circuit: once one folder has the tool, the remaining folders are not checked.
            found = found || fs::exists(std::string(folder) + tool);
        }
        if (!found) {
            // The separator goes only between names, so a single missing tool gives no leading
            // comma.
            missing += (missing.empty() ? "" : ", ") + std::string(tool);
        }
    }
    if (!missing.empty()) {
        return "not installed: " + missing;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> WaylandDesktop::missingTools() {
    return missing({"sway", "swaymsg", "grim", "convert", "setpriv"});
}

std::optional<std::string> WaylandDesktop::missingKWin() {
    return missing({"kwin_wayland", "dbus-daemon"});
}

std::unique_ptr<WaylandDesktop> WaylandDesktop::startSway(const Output& first) {
    std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
    const fs::path folder = desktop->directory_.path();
    const fs::path runtime = folder / "run";
    fs::create_directory(runtime);
    // The temporary folder is opened to group and others for reading and traversal, so that sway
    // running as nobody can still reach run/ and sway.conf inside it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // As root, sway runs under setpriv as nobody, so the runtime folder must belong to nobody
    // before it is locked to owner-only access below.
    const bool root = ::geteuid() == 0;
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        // With no nobody account, or a failed chown, the start gives up with nullptr rather than
        // run a sway that cannot use its runtime folder.
        if (nobody == nullptr || ::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            return nullptr;
        }
    }
    // Owner-only access is set after chown, so the owner is nobody under root and the test's own
    // user otherwise.
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path config = folder / "sway.conf";
    // No X server, a white background on every output, the first output sized and placed as asked,
    // no borders; e.g. {HEADLESS-1, 0, 0, 1280, 720} gives "output HEADLESS-1 resolution 1280x720
    // position 0 0".
    std::ofstream(config) << "xwayland disable\n"
                          << "output * bg #ffffff solid_color\n"
                          << "output " << first.name << " resolution " << mode(first)
                          << " position " << position(first) << "\n"
                          << "default_border none\n";
    desktop->runtime_ = runtime.string();
    std::vector<std::string> argv = {"sway", "-c", config.string()};
    // setpriv goes in front, so the command becomes setpriv --reuid=nobody --regid=nogroup
    // --clear-groups sway -c <conf>.
    if (root) {
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    // Headless wlroots backend, pixman software renderer and no libinput devices; HOME and
    // XDG_RUNTIME_DIR both point at run/, where sway puts its sockets.
    desktop->compositor_ =
        std::make_unique<BackgroundProcess>(argv, Environment{{"PATH", path},
                                                              {"HOME", runtime.string()},
                                                              {"XDG_RUNTIME_DIR", runtime.string()},
                                                              {"WLR_BACKENDS", "headless"},
                                                              {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                              {"WLR_RENDERER", "pixman"}});
    // Scans run/ on each poll: the IPC socket starts with "sway-ipc.", the Wayland socket with
    // "wayland-" while its ".lock" companion is skipped. Sway counts as up only once both are
    // known and get_version answers with text containing "sway".
    const bool up = eventually([&] {
        for (const auto& entry : fs::directory_iterator(runtime)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sway-ipc.", 0) == 0) {
                desktop->ipc_ = entry.path().string();
            } else if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
                desktop->socket_ = entry.path().string();
            }
        }
        return !desktop->ipc_.empty() && !desktop->socket_.empty() &&
               desktop->swaymsg({"-t", "get_version"}).find("sway") != std::string::npos;
    });
    // A sway that never answers gives nullptr; the destructor of the discarded object stops its
    // process.
    if (!up) {
        return nullptr;
    }
    // Sway made HEADLESS-1 itself, so the count starts at one for addOutput's naming.
    desktop->outputs_ = 1;
    return desktop;
}

std::unique_ptr<WaylandDesktop> WaylandDesktop::startKWin(int width, int height) {
    std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
    const fs::path folder = desktop->directory_.path();
    const fs::path runtime = folder / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // The installed binary carries file capabilities, which a container may refuse to exec; a
    // copy has none.
    const fs::path kwin = folder / "kwin_wayland";
    std::error_code error;
    // Without the copy there is nothing to run, so the start gives up.
    if (!fs::copy_file("/usr/bin/kwin_wayland", kwin, error)) {
        return nullptr;
    }
    // Its own bus keeps it from asking for services that are not there.
    desktop->bus_ = std::make_unique<DBusDaemon>();
    // An empty address means the bus did not come up, and KWin is not started without one.
    if (desktop->bus_->address().empty()) {
        return nullptr;
    }
    desktop->runtime_ = runtime.string();
    // A bare socket name passed with --socket; it is replaced by the full path once the socket
    // exists.
    desktop->socket_ = "wayland-orlet";
    desktop->compositor_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{kwin.string(), "--virtual", "--width", std::to_string(width),
                                 "--height", std::to_string(height), "--no-lockscreen", "--socket",
                                 desktop->socket_},
        Environment{{"PATH", path},
                    {"HOME", folder.string()},
                    {"XDG_RUNTIME_DIR", runtime.string()},
                    {"XDG_CONFIG_HOME", (folder / "config").string()},
                    {"DBUS_SESSION_BUS_ADDRESS", desktop->bus_->address()},
                    {"QT_QPA_PLATFORM", "offscreen"},
                    // Software GL costs more than the tests can spare; nothing looks at pixels.
                    {"KWIN_COMPOSE", "Q"},
                    {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"}});
    // KWin makes its socket under XDG_RUNTIME_DIR; readiness needs both that file and a process
    // that has not exited.
    const fs::path socket = runtime / desktop->socket_;
    if (!eventually([&] { return fs::exists(socket) && desktop->compositor_->running(); })) {
        return nullptr;
    }
    // The full path works as WAYLAND_DISPLAY by itself, so clients need no XDG_RUNTIME_DIR of
    // their own.
    desktop->socket_ = socket.string();
    desktop->outputs_ = 1;
    return desktop;
}

// Only the compositor is stopped here; members are destroyed after this body in reverse order, so
// bus_ goes after compositor_ and the temporary folder last.
WaylandDesktop::~WaylandDesktop() {
    if (compositor_) {
        compositor_->stop();
    }
}

// Empty when no compositor was ever started.
std::string WaylandDesktop::log() const {
    return compositor_ ? compositor_->err() : std::string();
}

// Only WAYLAND_DISPLAY and PATH, so a client launched here sees no DISPLAY and no X server.
Environment WaylandDesktop::environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"PATH", path}};
}

// The caller's variables go in first; insert leaves keys already present, so where both name a key
// the caller's value stays.
std::unique_ptr<BackgroundProcess> WaylandDesktop::launch(const std::vector<std::string>& argv,
                                                          const Environment& extra) const {
    Environment environment = extra;
    const Environment own = this->environment();
    environment.insert(own.begin(), own.end());
    return std::make_unique<BackgroundProcess>(argv, environment);
}

// Each query is one swaymsg run against the IPC socket found at start; only standard output is
// returned, so a failure shows as an answer without the text looked for.
std::string WaylandDesktop::swaymsg(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"/usr/bin/swaymsg", "-s", ipc_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess::run(argv, {{"PATH", path}}).out;
}

bool WaylandDesktop::command(const std::string& text) const {
    // -r asks for raw JSON; both spacings of "success": true count, and a reply with several
    // results succeeds if any one has it.
    const std::string answer = swaymsg({"-r", text});
    return answer.find("\"success\": true") != std::string::npos ||
           answer.find("\"success\":true") != std::string::npos;
}

// Sway names new headless outputs HEADLESS-N in order made, so after create_output the new one
// should be HEADLESS-(outputs_); e.g. the first call after startSway makes outputs_ 2 and expects
// output.name "HEADLESS-2", else it returns false without configuring it.
bool WaylandDesktop::addOutput(const Output& output) {
    if (!command("create_output")) {
        return false;
    }
    ++outputs_;
    const std::string name = "HEADLESS-" + std::to_string(outputs_);
    return name == output.name && command("output " + name + " resolution " + mode(output) +
                                          " position " + position(output));
}

std::optional<Image> WaylandDesktop::screenshot(const std::string& output) const {
    // Every call writes the same shot.png, overwriting the last; Image::read copies the pixels,
    // and with no output name grim captures all outputs.
    const fs::path file = directory_.path() / "shot.png";
    std::vector<std::string> argv{"/usr/bin/grim"};
    if (!output.empty()) {
        argv.insert(argv.end(), {"-o", output});
    }
    argv.push_back(file.string());
    const auto result = ChildProcess::run(argv, {{"PATH", path}, {"WAYLAND_DISPLAY", socket_}});
    if (result.exitCode != 0) {
        return std::nullopt;
    }
    return Image::read(file);
}

} // namespace orlet::test
