// `orlet run` passes on the signals meant for it, and only those: a command never gets the
// same signal twice.
#include "TemporaryDirectory.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orlet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `orlet run -- <recorder>` in a process group of its own, optionally as the session leader on
// a pseudo-terminal of its own, as a shell runs a job.
class HelperRunSignals : public testing::Test {
protected:
    // Kills and reaps a helper that a test left running, so no process outlives the fixture;
    // terminate() sets helper_ to -1 once it has reaped the helper, which skips this step.
    ~HelperRunSignals() override {
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
            ::waitpid(helper_, nullptr, 0);
        }
        if (terminal_ >= 0) {
            ::close(terminal_);
        }
    }

    // Builds argv from pointers into arguments, so those strings must outlive posix_spawn. The
    // environment holds only HOME, which keeps the helper inside the temporary directory. A failed
    // ASSERT_ returns early from this void function and leaves helper_ or terminal_ for the
    // destructor to clean up.
    void start(bool onTerminal, std::vector<std::string> recorderArguments = {}) {
        std::vector<std::string> arguments{ORLET_HELPER_PATH, "run", "--",
                                           ORLET_SIGNAL_RECORDER_PATH, log_.string()};
        arguments.insert(arguments.end(), recorderArguments.begin(), recorderArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::string home = "HOME=" + directory_.path().string();
        std::vector<char*> environment{home.data(), nullptr};

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string terminalName;
        if (onTerminal) {
            // O_NOCTTY stops the test process from taking the pseudo-terminal as its own
            // controlling terminal.
            terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(terminal_, 0);
            ASSERT_EQ(::grantpt(terminal_), 0);
            ASSERT_EQ(::unlockpt(terminal_), 0);
            terminalName = ::ptsname(terminal_);
            // A new session whose first terminal becomes its controlling one.
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
            posix_spawn_file_actions_addopen(&actions, 0, terminalName.c_str(), O_RDWR, 0);
            // Standard output and standard error share the terminal that was opened on standard
            // input.
            posix_spawn_file_actions_adddup2(&actions, 0, 1);
            posix_spawn_file_actions_adddup2(&actions, 0, 2);
        } else {
            // Process group 0 puts the child in a new group of its own. Signals sent to the test's
            // group then miss it, and kill(helper_) reaches only the helper.
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        const int error = ::posix_spawn(&helper_, argv[0], &actions, &attributes, argv.data(),
                                        environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ASSERT_EQ(error, 0);
        // Signals are sent only after the recorder has logged ready, so none of them arrives
        // before it can be recorded.
        ASSERT_TRUE(waitFor([&] { return log().starts_with("ready\n"); }));
    }

    std::string log() const {
        std::ifstream file(log_);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Polls every 10 ms for up to 5 s, which is about 500 checks, and checks once more after the
    // last sleep, so a condition met right at the deadline still counts.
    template <typename Predicate> static bool waitFor(Predicate done) {
        for (auto waited = 0ms; waited < 5s; waited += 10ms) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }

    // Waits for the recorder to have written `expected` in all.
    bool logged(const std::string& expected) const {
        // Compares the whole log, so an extra or repeated line fails just as a missing one does.
        return waitFor([&] { return log() == expected; });
    }

    // The helper's exit status, once the recorder has ended on SIGTERM.
    int terminate() {
        ::kill(helper_, SIGTERM);
        // Polls with WNOHANG instead of blocking, so a helper that survives SIGTERM yields -1
        // after 5 s rather than hanging the test. A death by signal maps to 128 plus the signal
        // number; for example SIGKILL (9) gives 137.
        for (auto waited = 0ms; waited < 5s; waited += 10ms) {
            int status = 0;
            if (::waitpid(helper_, &status, WNOHANG) == helper_) {
                helper_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // The tail the tests expect after a signal name when the helper's pid sent the signal, for
    // example " from 4242" followed by a newline.
    std::string fromHelper() const { return " from " + std::to_string(helper_) + "\n"; }

    test::TemporaryDirectory directory_;
    fs::path log_ = directory_.path() / "signals";
    pid_t helper_ = -1;
    int terminal_ = -1;
};

TEST_F(HelperRunSignals, InterruptAndQuitSentToTheHelperAloneReachTheCommand) {
    start(false);
    const std::string from = fromHelper();
    // kill targets only the helper's pid, so the command can get each signal only if the helper
    // passes it on. Each signal must then appear exactly once, with the helper as its sender.
    ASSERT_EQ(::kill(helper_, SIGINT), 0);
    EXPECT_TRUE(logged("ready\nINT" + from)) << log();
    ASSERT_EQ(::kill(helper_, SIGQUIT), 0);
    EXPECT_TRUE(logged("ready\nINT" + from + "QUIT" + from)) << log();
    // SIGTERM is passed on as well; the recorder ends normally and the helper returns its status,
    // 0.
    EXPECT_EQ(terminate(), 0) << "the command ended normally, and so does the helper";
    EXPECT_EQ(log(), "ready\nINT" + from + "QUIT" + from + "TERM" + from);
}

TEST_F(HelperRunSignals, KeysTypedAtTheTerminalReachTheCommandOnce) {
    start(true);
    const std::string from = fromHelper();
    // A key typed at the terminal makes the line discipline signal the whole foreground group, so
    // the command gets the signal directly. The helper must not forward a second copy.
    ASSERT_EQ(::write(terminal_, "\x03", 1), 1); // ^C
    EXPECT_TRUE(logged("ready\nINT from terminal\n")) << log();
    ASSERT_EQ(::write(terminal_, "\x1c", 1), 1); // ^\ .
    EXPECT_TRUE(logged("ready\nINT from terminal\nQUIT from terminal\n")) << log();
    // Anything the helper had passed on would have arrived before this.
    EXPECT_EQ(terminate(), 0);
    EXPECT_EQ(log(), "ready\nINT from terminal\nQUIT from terminal\nTERM" + from);
}

TEST_F(HelperRunSignals, ASignalTheCommandSendsToItsGroupIsNotSentBack) {
    // With interrupt-group the recorder sends INT to its group. Exactly three lines (ready, a
    // single INT, TERM) show that the helper did not send that INT back; the sender of the INT is
    // left unchecked.
    start(false, {"interrupt-group"});
    const std::string from = fromHelper();
    EXPECT_EQ(terminate(), 0);
    const std::string text = log();
    EXPECT_TRUE(text.starts_with("ready\nINT from ")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_TRUE(text.ends_with("TERM" + from)) << text;
}

} // namespace
} // namespace orlet
