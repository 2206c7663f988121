/*
 * Brings up the three processes of a notch test on a WaylandDesktop: a native window, a pointer
 * helper fed steps through a pipe, and Orlet with a private home. ready() waits for each to report
 * on its output before a test starts, and step() writes one line to the pointer and waits for its
 * numbered answer. Teardown closes the step pipe, then stops Orlet, the pointer and the window
 * before the desktop goes.
 */
#include "WaylandNotchSession.h"

#include <fcntl.h>
#include <unistd.h>

namespace orlet::test {

using namespace std::chrono_literals;

WaylandNotchSession::WaylandNotchSession(std::unique_ptr<WaylandDesktop> desktop,
                                         const Programs& programs, const std::string& extent,
                                         const std::vector<std::string>& windowArguments,
                                         const Environment& orletEnvironment)
    : desktop_(std::move(desktop)) {
    std::vector<std::string> window{programs.window};
    window.insert(window.end(), windowArguments.begin(), windowArguments.end());
    window_ = desktop_->launch(window, {{"QT_QPA_PLATFORM", "wayland"}, {"HOME", "/tmp"}});
    int pipe[2] = {-1, -1};
    // The read end becomes the pointer's descriptor 3 and the parent keeps only the write end;
    // when pipe2 fails, pointer_ stays null and ready() reports it.
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        pointer_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{programs.pointer, extent}, desktop_->environment(), pipe[0]);
        ::close(pipe[0]);
        steps_ = pipe[1];
    }
    // home_'s variables, then the desktop's for keys home_ lacks, then the startup report, and
    // last orletEnvironment, which overrides any of them.
    Environment environment = home_.environment();
    const Environment own = desktop_->environment();
    environment.insert(own.begin(), own.end());
    environment["ORLET_REPORT_STARTUP"] = "1";
    for (const auto& [key, value] : orletEnvironment) {
        environment[key] = value;
    }
    orlet_ =
        std::make_unique<BackgroundProcess>(std::vector<std::string>{programs.orlet}, environment);
}

WaylandNotchSession::~WaylandNotchSession() {
    // Closing the write end first gives the pointer end of file on its steps; the clients then go
    // before the compositor they are connected to.
    if (steps_ >= 0) {
        ::close(steps_);
    }
    orlet_.reset();
    pointer_.reset();
    window_.reset();
    desktop_.reset();
}

::testing::AssertionResult WaylandNotchSession::ready() const {
    // Checked in this order, so the failure message names the first process that did not report.
    if (!pointer_) {
        return ::testing::AssertionFailure() << "no pipe for the pointer";
    }
    if (!orlet_->waitForErr("first frame after", 20s)) {
        return ::testing::AssertionFailure() << "Orlet drew nothing:\n" << orlet_->err();
    }
    if (!window_->waitForOut("shown")) {
        return ::testing::AssertionFailure() << "the window did not show:\n" << window_->err();
    }
    if (!pointer_->waitForOut("ready")) {
        return ::testing::AssertionFailure() << "the pointer is not ready:\n" << pointer_->err();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WaylandNotchSession::step(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(steps_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return ::testing::AssertionFailure() << "the pointer takes no steps";
    }
    // Counted before the wait, so the first step waits for "done 1", the second for "done 2"; a
    // short write counts as failure.
    ++done_;
    if (!pointer_->waitForOut("done " + std::to_string(done_))) {
        return ::testing::AssertionFailure() << "the pointer did not do " << line << ":\n"
                                             << pointer_->err();
    }
    return ::testing::AssertionSuccess();
}

} // namespace orlet::test
