/*
 * Runs and drives private X servers for tests, and the child processes they need.
 * BackgroundProcess forks a program with an exact environment, gathers its standard output and
 * error on a reader thread, and stops it with SIGTERM then SIGKILL. Image parses a screenshot
 * converted to binary PPM and answers pixel questions. XDesktop starts Xvfb or Xorg with a dummy
 * config on the first free display, sets RandR monitors, runs xcompmgr when asked, and moves,
 * clicks and grabs through xdotool and import; each question to the server opens its own short
 * Xlib connection. eventually is the polling wait used throughout.
 */
#include "XDesktop.h"

#include "ChildProcess.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;

// The given environment's PATH wins, then the test's own, then "/usr/bin:/bin".
std::string searchPath(const Environment& environment) {
    if (const auto found = environment.find("PATH"); found != environment.end()) {
        return found->second;
    }
    const char* inherited = std::getenv("PATH");
    return inherited != nullptr ? inherited : "/usr/bin:/bin";
}

// The file `program` names, looked up in PATH like a shell does; empty when there is none.
std::string resolve(const std::string& program, const std::string& path) {
    // A name with a slash is a path and is only checked for execute permission.
    if (program.find('/') != std::string::npos) {
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    }
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry means the current folder; e.g. "Xvfb" with "/usr/local/bin:/usr/bin"
        // tries /usr/local/bin/Xvfb, then /usr/bin/Xvfb.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::string tail(const std::string& text, std::size_t length = 3000) {
    // Keeps the last 3000 bytes of a long log, marked with an ellipsis in front.
    return text.size() <= length ? text : "…" + text.substr(text.size() - length);
}

// Xlib's default handlers end the process; a window that vanishes while we look at it is no
// reason for that.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// A short-lived connection: each question to the server gets a fresh one, so no state of ours
// lingers between the steps of a test.
class Connection {
public:
    explicit Connection(const std::string& name) {
        // Xlib's error handler is process-wide, so it is installed once, on the first connection.
        static std::once_flag handlerInstalled;
        std::call_once(handlerInstalled, [] { XSetErrorHandler(ignoreError); });
        display_ = XOpenDisplay(name.c_str());
        if (display_ == nullptr) {
            throw std::runtime_error("cannot connect to X display " + name);
        }
    }
    ~Connection() { XCloseDisplay(display_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return display_; }

private:
    Display* display_ = nullptr;
};

// True once a connection opens; used to wait until a server accepts clients.
bool answers(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

// The server itself rather than the wrapper in PATH, which may admit console users only.
std::string xorgServer() {
    const std::string server = "/usr/lib/xorg/Xorg";
    // Without the file, the name Xorg is left for the PATH lookup.
    return ::access(server.c_str(), X_OK) == 0 ? server : "Xorg";
}

// Millimetres for a 96 dpi monitor: RandR wants a physical size.
int millimetres(int pixels) {
    // pixels × 25.4 / 96 in integers; e.g. 1920 pixels give 508 mm, and at least 1 so a tiny size
    // never gives 0.
    return std::max(1, pixels * 254 / 960);
}

} // namespace

// The condition is checked before the deadline, so one already true returns at once, and a zero
// timeout still checks it once; between checks it sleeps 20 ms.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// BackgroundProcess ---------------------------------------------------------------------------

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const Environment& environment, int passDescriptor)
    : program_(argv.at(0)) {
    // Looked up with the child's PATH, so a missing program throws in the test instead of exiting
    // 127 in the child.
    const std::string executable = resolve(program_, searchPath(environment));
    if (executable.empty()) {
        throw std::runtime_error("cannot find the program " + program_);
    }
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = argv;
    // argp and envp point into args and envStrings, which live until the constructor returns, past
    // execve in the child.
    std::vector<char*> argp;
    for (std::string& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int out[2], err[2];
    // All three pipes are close-on-exec; the child's dup2 copies at 0, 1 and 2 carry no such flag.
    // wakeFD_ lets the destructor end the reader's poll.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(wakeFD_, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before fork so the child can tell whether its parent died before PR_SET_PDEATHSIG took
    // hold.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Servers must not outlive a test that crashed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent already gone shows as a different parent pid, and the child quits with 127
        // instead of running orphaned.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // dup2 of a descriptor onto itself leaves its close-on-exec flag, so a descriptor already
        // at 3 has the flag cleared instead; any other copies to 3, and -1 passes nothing.
        if (passDescriptor == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else if (passDescriptor >= 0) {
            ::dup2(passDescriptor, 3);
        }
        // Ignored signals stay ignored across exec; the test runner may ignore SIGPIPE.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        ::execve(executable.c_str(), argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(nothing);
    ::close(out[1]);
    ::close(err[1]);
    // The fork failed: the read ends are closed and no reader thread is started.
    if (pid_ < 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + program_);
    }
    // The reader thread owns both read ends and closes them when done.
    reader_ = std::thread([this, outFD = out[0], errFD = err[0]] { collect(outFD, errFD); });
}

BackgroundProcess::~BackgroundProcess() {
    // After stopping, up to 2 s for the reader to reach end of file on both pipes; then one byte
    // on the wake pipe ends its poll even if something still holds the pipes open, so join cannot
    // hang.
    if (!exit_) {
        stop();
    }
    // Output written just before the exit is still in the pipes: let the reader take it.
    eventually([this] { return readerDone_.load(); }, 2s);
    const char wake = 0;
    [[maybe_unused]] const auto written = ::write(wakeFD_[1], &wake, 1);
    reader_.join();
    ::close(wakeFD_[0]);
    ::close(wakeFD_[1]);
}

void BackgroundProcess::collect(int outFD, int errFD) {
    bool outOpen = true, errOpen = true;
    // A stream marked closed is passed to poll as -1, which poll ignores, so only open streams are
    // watched.
    while (outOpen || errOpen) {
        pollfd fds[3] = {{outOpen ? outFD : -1, POLLIN, 0},
                         {errOpen ? errFD : -1, POLLIN, 0},
                         {wakeFD_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // A wake byte ends collection at once, even with output left unread.
        if (fds[2].revents != 0) {
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(mutex_);
                (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
    }
    ::close(outFD);
    ::close(errFD);
    // Set after both read ends are closed, telling the destructor all output is in.
    readerDone_ = true;
}

// Once an exit is recorded the pid has been reaped, so it is not signalled.
void BackgroundProcess::signal(int number) const {
    if (!exit_) {
        ::kill(pid_, number);
    }
}

std::string BackgroundProcess::out() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string BackgroundProcess::err() const {
    std::lock_guard lock(mutex_);
    return err_;
}

bool BackgroundProcess::waitForOut(const std::string& text,
                                   std::chrono::milliseconds timeout) const {
    return eventually([&] { return out().find(text) != std::string::npos; }, timeout);
}

bool BackgroundProcess::waitForErr(const std::string& text,
                                   std::chrono::milliseconds timeout) const {
    return eventually([&] { return err().find(text) != std::string::npos; }, timeout);
}

// WNOHANG: 0 means still running, pid_ means it ended and its status is recorded; any other result
// reports false without recording an exit.
bool BackgroundProcess::running() {
    if (exit_) {
        return false;
    }
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done != pid_) {
        return done == 0;
    }
    // Killed by a signal gives code -1 and that signal, e.g. SIGTERM gives {-1, 15}; a normal exit
    // gives its status and 0.
    exit_ = WIFSIGNALED(status) ? Exit{-1, WTERMSIG(status)} : Exit{WEXITSTATUS(status), 0};
    return false;
}

std::optional<BackgroundProcess::Exit>
BackgroundProcess::waitForExit(std::chrono::milliseconds timeout) {
    // nullopt when the process is still running at the timeout.
    eventually([this] { return !running(); }, timeout);
    return exit_;
}

// Already exited: returns the recorded exit with no signal. Otherwise SIGTERM, grace, then SIGKILL
// with a blocking reap retried on EINTR, recorded as {-1, SIGKILL}.
BackgroundProcess::Exit BackgroundProcess::stop(std::chrono::milliseconds grace) {
    if (!exit_) {
        ::kill(pid_, SIGTERM);
        if (!waitForExit(grace)) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            exit_ = Exit{-1, SIGKILL};
        }
    }
    return *exit_;
}

// Image ---------------------------------------------------------------------------------------

Image Image::read(const std::filesystem::path& path) {
    // Whatever the file's format, convert writes 8-bit binary PPM to standard output, so one
    // parser does.
    const auto converted = ChildProcess::run({"convert", path.string(), "-depth", "8", "ppm:-"},
                                             {{"PATH", searchPath({})}});
    if (converted.exitCode != 0) {
        throw std::runtime_error("cannot read " + path.string() + ": " + converted.err);
    }
    // P6, width, height, maximum, one blank, then the samples; comments start with '#'.
    const std::string& data = converted.out;
    std::size_t at = 0;
    int fields[4] = {};
    std::string magic;
    // Four tokens: magic, width, height and maximum, each after skipped whitespace and '#'
    // comments.
    for (int field = 0; field < 4; ++field) {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            }
            if (at < data.size() && data[at] == '#') {
                at = data.find('\n', at);
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) {
            ++at;
        }
        const std::string token = data.substr(start, at - start);
        if (field == 0) {
            magic = token;
        } else {
            fields[field] = std::atoi(token.c_str());
        }
    }
    // Skips the single whitespace byte after the maximum; samples start right after it.
    ++at;
    Image image;
    image.width_ = fields[1];
    image.height_ = fields[2];
    // Three bytes a pixel, e.g. a 4x2 picture needs 24 bytes; bytes past them are ignored.
    const std::size_t size = static_cast<std::size_t>(image.width_) * image.height_ * 3;
    if (magic != "P6" || fields[3] != 255 || at + size > data.size()) {
        throw std::runtime_error("unexpected picture from " + path.string());
    }
    image.rgb_.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + size));
    return image;
}

bool Image::isBlack(int x, int y) const {
    // Outside the picture counts as not black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return false;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
    // Each channel at most 0x30 counts, so near-black such as (40, 40, 40) is black.
    constexpr std::uint8_t dark = 0x30;
    return rgb_[at] <= dark && rgb_[at + 1] <= dark && rgb_[at + 2] <= dark;
}

int Image::pixelsInside(const PixelRect& area,
                        const std::function<bool(int r, int g, int b)>& test) const {
    int count = 0;
    // The area is clipped to the picture, so only its inside pixels are tested.
    for (int y = std::max(0, area.y); y < std::min(height_, area.y + area.height); ++y) {
        for (int x = std::max(0, area.x); x < std::min(width_, area.x + area.width); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
            count += test(rgb_[at], rgb_[at + 1], rgb_[at + 2]) ? 1 : 0;
        }
    }
    return count;
}

// Compares the overlapping top-left region only and returns the box around differing pixels, empty
// when none; e.g. differences at (2, 3) and (5, 4) give {2, 3, 4, 2} and count 2.
PixelRect Image::differenceFrom(const Image& other, int* count) const {
    int left = width_, top = height_, right = -1, bottom = -1, differing = 0;
    for (int y = 0; y < std::min(height_, other.height_); ++y) {
        for (int x = 0; x < std::min(width_, other.width_); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
            const std::size_t there = (static_cast<std::size_t>(y) * other.width_ + x) * 3;
            if (std::equal(rgb_.begin() + static_cast<std::ptrdiff_t>(at),
                           rgb_.begin() + static_cast<std::ptrdiff_t>(at + 3),
                           other.rgb_.begin() + static_cast<std::ptrdiff_t>(there))) {
                continue;
            }
            ++differing;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (count != nullptr) {
        *count = differing;
    }
    return right < 0 ? PixelRect{} : PixelRect{left, top, right - left + 1, bottom - top + 1};
}

// Maximal horizontal spans of black pixels, left to right; a row outside the picture gives none.
std::vector<Run> Image::blackRuns(int row) const {
    std::vector<Run> runs;
    for (int x = 0; x < width_; ++x) {
        if (!isBlack(x, row)) {
            continue;
        }
        Run run{x, 0};
        // Leaves x on the first non-black pixel, which the outer ++x then skips.
        while (x < width_ && isBlack(x, row)) {
            ++run.width;
            ++x;
        }
        runs.push_back(run);
    }
    return runs;
}

int Image::blackRunWidth(int row, int x) const {
    for (const Run& run : blackRuns(row)) {
        if (x >= run.x && x < run.x + run.width) {
            return run.width;
        }
    }
    // 0 when x lies in no black run.
    return 0;
}

int Image::blackPixelsOutside(const PixelRect& allowed) const {
    int count = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            count += isBlack(x, y) && !allowed.contains(x, y) ? 1 : 0;
        }
    }
    return count;
}

int Image::blackPixelsInside(const PixelRect& area) const {
    int count = 0;
    // Not clipped, but pixels outside the picture add nothing because isBlack is false there.
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            count += isBlack(x, y) ? 1 : 0;
        }
    }
    return count;
}

// XDesktop ------------------------------------------------------------------------------------

std::optional<std::string> XDesktop::missingTools(bool xorg) {
    // Tools are looked up in PATH; xrandr and xsetroot are needed only for Xorg.
    const std::string path = searchPath({});
    std::vector<std::string> tools = {xorg ? xorgServer() : "Xvfb", "xdotool", "import", "convert",
                                      "xcompmgr"};
    if (xorg) {
        tools.insert(tools.end(), {"xrandr", "xsetroot"});
    }
    std::string missing;
    for (const std::string& tool : tools) {
        if (resolve(tool, path).empty()) {
            missing += (missing.empty() ? "" : ", ") + tool;
        }
    }
    if (!missing.empty()) {
        return "not installed: " + missing;
    }
    return std::nullopt;
}

std::unique_ptr<XDesktop> XDesktop::startXorgDummy(std::vector<Monitor> monitors) {
    std::unique_ptr<XDesktop> desktop(new XDesktop);
    desktop->start({xorgServer(), "-config", ORLET_XORG_DUMMY_CONF, "-noreset", "-nolisten", "tcp",
                    "-logfile", (desktop->directory_.path() / "xorg.log").string()});
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // The first monitor is bound to the DUMMY0 output; the others keep the output they name.
        if (i == 0) {
            monitors[i].output = "DUMMY0";
        }
        desktop->setMonitor(monitors[i]);
    }
    // White root after the monitors are set, as the sway desktop has.
    desktop->run({"xsetroot", "-solid", "white"});
    return desktop;
}

std::unique_ptr<XDesktop> XDesktop::startXvfb(int width, int height) {
    std::unique_ptr<XDesktop> desktop(new XDesktop);
    // A 24-bit screen, white root background, no reset when the last client leaves, no TCP.
    desktop->start({"Xvfb", "-screen", "0",
                    std::to_string(width) + "x" + std::to_string(height) + "x24", "-wr", "-noreset",
                    "-nolisten", "tcp"});
    return desktop;
}

void XDesktop::start(std::vector<std::string> argv) {
    // The server takes the first free display number and tells it once it accepts clients.
    int number[2];
    if (::pipe2(number, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Inserted after the program name; the pipe's write end reaches the server as descriptor 3.
    argv.insert(argv.begin() + 1, {"-displayfd", "3"});
    try {
        server_ = std::make_unique<BackgroundProcess>(argv, Environment{{"PATH", searchPath({})}},
                                                      number[1]);
    } catch (...) {
        ::close(number[0]);
        ::close(number[1]);
        throw;
    }
    ::close(number[1]);
    std::string told;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Reads until a newline or 20 s; the 100 ms poll timeout lets the deadline be checked.
    while (told.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{number[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t n = ::read(number[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        told.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(number[0]);
    if (told.find('\n') == std::string::npos) {
        throw std::runtime_error(argv.front() + " did not start: " + serverLog());
    }
    // The number before the newline, e.g. "1\n" gives ":1".
    display_ = ":" + told.substr(0, told.find('\n'));
    // The number alone is not taken as proof of readiness; a real connection is.
    if (!eventually([this] { return answers(display_); })) {
        throw std::runtime_error(argv.front() + " does not answer on " + display_ + ": " +
                                 serverLog());
    }
}

XDesktop::~XDesktop() {
    // The compositor goes first, being a client of the server.
    compositor_.reset();
    server_.reset();
}

Environment XDesktop::environment() const {
    return {{"DISPLAY", display_}, {"PATH", searchPath({})}, {"HOME", directory_.path().string()}};
}

std::string XDesktop::serverLog() const {
    std::ifstream file(directory_.path() / "xorg.log");
    std::stringstream text;
    text << file.rdbuf();
    // The last 3000 bytes of xorg.log (none for Xvfb, which writes no such file), then of the
    // server's standard error.
    return tail(text.str()) + tail(server_ != nullptr ? server_->err() : std::string());
}

void XDesktop::run(const std::vector<std::string>& argv) const {
    // Runs to completion with this desktop's environment; a nonzero exit throws with the command
    // line and its standard error.
    const ChildProcess::Result result = ChildProcess::run(argv, environment());
    if (result.exitCode != 0) {
        std::string command;
        for (const std::string& arg : argv) {
            command += arg + " ";
        }
        throw std::runtime_error(command + "failed: " + result.err);
    }
}

void XDesktop::startCompositor() {
    // A second call while one runs does nothing.
    if (compositor_ != nullptr) {
        return;
    }
    compositor_ = launch({"xcompmgr"});
    // xcompmgr counts as running once the compositing manager selection has an owner.
    if (!eventually([this] { return compositorRunning(); })) {
        throw std::runtime_error("xcompmgr did not take over: " + compositor_->err());
    }
}

void XDesktop::stopCompositor() {
    if (compositor_ == nullptr) {
        return;
    }
    compositor_->stop();
    // Reset before the check; the selection must then lose its owner or this throws.
    compositor_.reset();
    if (!eventually([this] { return !compositorRunning(); })) {
        throw std::runtime_error("the compositing manager selection is still owned");
    }
}

bool XDesktop::compositorRunning() const {
    const Connection connection(display_);
    Display* display = connection.get();
    // e.g. screen 0 gives _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

void XDesktop::setMonitor(const Monitor& monitor) {
    // WIDTH/MMxHEIGHT/MM+X+Y, e.g. 1920x1080 at 0, 0 gives "1920/508x1080/285+0+0".
    const std::string geometry =
        std::to_string(monitor.width) + "/" + std::to_string(millimetres(monitor.width)) + "x" +
        std::to_string(monitor.height) + "/" + std::to_string(millimetres(monitor.height)) + "+" +
        std::to_string(monitor.x) + "+" + std::to_string(monitor.y);
    // A leading '*' makes it the primary monitor.
    run({"xrandr", "--setmonitor", (monitor.primary ? "*" : "") + monitor.name, geometry,
         monitor.output});
}

void XDesktop::removeMonitor(const std::string& name) {
    run({"xrandr", "--delmonitor", name});
}

void XDesktop::movePointer(int x, int y) {
    // Jumps to the pixel beside the target, then moves one step onto it: x = 100 goes to 99 then
    // +1, x = 0 to 1 then -1; "--" keeps -1 from being read as an option.
    const int step = x > 0 ? 1 : -1;
    run({"xdotool", "mousemove", std::to_string(x - step), std::to_string(y), "mousemove_relative",
         "--", std::to_string(step), "0"});
}

void XDesktop::click(int x, int y, int button) {
    movePointer(x, y);
    run({"xdotool", "click", std::to_string(button)});
}

Image XDesktop::screenshot(const std::filesystem::path& path) {
    // Grabs the root window into path, then reads it back.
    run({"import", "-window", "root", path.string()});
    return Image::read(path);
}

std::vector<WindowInfo> XDesktop::windowsNamed(const std::string& name) const {
    return windowsNamedOn(display_, name);
}

// Only viewable direct children of the root with exactly that title; geometry is relative to the
// root, and an empty vector means no match or a failed tree query.
std::vector<WindowInfo> windowsNamedOn(const std::string& displayName, const std::string& name) {
    const Connection connection(displayName);
    Display* display = connection.get();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<WindowInfo> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
            if (name == title) {
                found.push_back(
                    {children[i],
                     {attributes.x, attributes.y, attributes.width, attributes.height}});
            }
            // XFetchName allocates the title, freed whether or not it matched.
            XFree(title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::vector<PixelRect> XDesktop::inputRegion(unsigned long window) const {
    const Connection connection(display_);
    int count = 0;
    int ordering = 0;
    // The window's input shape as rectangles in its own coordinates; empty when the server returns
    // none.
    XRectangle* rects =
        XShapeGetRectangles(connection.get(), window, ShapeInput, &count, &ordering);
    std::vector<PixelRect> region;
    for (int i = 0; i < count; ++i) {
        region.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    }
    if (rects != nullptr) {
        XFree(rects);
    }
    return region;
}

std::unique_ptr<BackgroundProcess> XDesktop::launch(const std::vector<std::string>& argv,
                                                    const Environment& environment) const {
    // The caller's variables go in first; insert leaves them in place, so they win over the
    // desktop's.
    Environment merged = environment;
    const Environment base = this->environment();
    merged.insert(base.begin(), base.end());
    return std::make_unique<BackgroundProcess>(argv, merged);
}

} // namespace orlet::test
