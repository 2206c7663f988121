/*
 * Starts a program with posix_spawn, an environment that replaces this process's own, and standard
 * input taken from a string written through a pipe or from a descriptor the caller supplies. Both
 * public run overloads funnel into runWith: the string form has no time limit, and the descriptor
 * form writes nothing itself. A single poll loop feeds stdin and drains stdout and stderr
 * together, so neither side stalls on a full pipe. After the outputs end, the child is reaped with
 * wait4, which reports its exit code or signal, its run time and its peak memory.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlet::test {

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       const std::string& input, bool keepInputOpen) {
    // milliseconds::max() means no time limit; runWith then polls without a timeout.
    return runWith(argv, environment, -1, input, keepInputOpen, std::chrono::milliseconds::max());
}

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       int inputDescriptor, std::chrono::milliseconds timeLimit) {
    return runWith(argv, environment, inputDescriptor, "", false, timeLimit);
}

ChildProcess::Result ChildProcess::runWith(const std::vector<std::string>& argv,
                                           const std::map<std::string, std::string>& environment,
                                           int inputDescriptor, const std::string& input,
                                           bool keepInputOpen,
                                           std::chrono::milliseconds timeLimit) {
    // A child may exit without reading its input; that is its business, not a reason to die.
    ::signal(SIGPIPE, SIG_IGN);
    // in starts at -1, so when the caller supplies a descriptor, in[1] stays -1 and nothing here
    // ever writes to the child. All pipes are close-on-exec; the dup2 copies onto 0, 1 and 2 are
    // not, so only those reach the child.
    int in[2] = {-1, -1}, out[2], err[2];
    if ((inputDescriptor < 0 && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (inputDescriptor >= 0) {
        // The caller's descriptor is closed after the spawn along with the pipe ends, as the
        // header promises.
        in[0] = inputDescriptor;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // Each map entry becomes "KEY=value", sorted by key; envStrings must outlive the spawn,
    // because envp only points into it.
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // A copy, because argp needs non-const char pointers into strings that stay alive until the
    // spawn.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);

    using Clock = std::chrono::steady_clock;
    // Taken before the spawn, so elapsed includes the time spent starting the child.
    const Clock::time_point started = Clock::now();
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    // The parent closes its copies of the child's ends at once; otherwise the read ends would
    // never see EOF, since this process would still hold a writer.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (error != 0) {
        // On a failed spawn, every end still held is closed before throwing; in[1] is -1 when the
        // caller gave a descriptor.
        if (in[1] >= 0) {
            ::close(in[1]);
        }
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + argv.front());
    }

    Result result;
    std::size_t written = 0;
    int inFD = in[1];
    // With empty input and keepInputOpen set, the write end stays open without data, so the child
    // never sees its stdin end; it is closed only after both outputs have ended.
    int heldOpen = -1; // a writer that never writes nor closes
    // Empty input without keepInputOpen closes stdin, so the child reads EOF at once. Non-empty
    // input makes the write end non-blocking, so a child that is busy writing output cannot stall
    // the loop.
    if (inFD >= 0 && input.empty()) {
        if (keepInputOpen) {
            heldOpen = inFD;
        } else {
            ::close(inFD);
        }
        inFD = -1;
    } else if (inFD >= 0) {
        ::fcntl(inFD, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true, killed = false;
    const Clock::time_point limit = timeLimit == std::chrono::milliseconds::max()
                                        ? Clock::time_point::max()
                                        : started + timeLimit;
    // Runs until both output pipes reach EOF and the input is fully written or abandoned.
    while (outOpen || errOpen || inFD >= 0) {
        // poll ignores entries with a negative fd, so finished streams simply drop out of the set.
        pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0},
                         {inFD, POLLOUT, 0}};
        // The wait is rounded up so poll does not wake just before the deadline, for example 1.2
        // ms left gives 2 ms, and a deadline already past gives 0. After the kill, the wait is
        // unlimited, because the pipes will close.
        int wait = -1;
        if (!killed && limit != Clock::time_point::max()) {
            wait = static_cast<int>(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now()).count()));
        }
        const int ready = ::poll(fds, 3, wait);
        // EINTR just repeats the loop; any other poll error abandons the remaining output.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // The timeout fires once: SIGKILL, then the loop keeps draining until the pipes close.
        if (ready == 0 && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0) {
                // revents also covers POLLHUP; read then returns 0, which marks the stream
                // finished.
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    (i == 0 ? outOpen : errOpen) = false;
                }
            }
        }
        if (inFD >= 0 && fds[2].revents != 0) {
            // Writes whatever remains; a partial write only advances `written`.
            const ssize_t n = ::write(inFD, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // Gives up on a hard error such as EPIPE, which arrives instead of a signal because
            // SIGPIPE is ignored.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                ::close(inFD);
                inFD = -1;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (heldOpen >= 0) {
        ::close(heldOpen);
    }
    int status = 0;
    rusage usage{};
    // wait4 is retried on EINTR; it also fills in the child's resource usage.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    result.peakResidentKilobytes = usage.ru_maxrss;
    // A child killed at the time limit reports signal 9, and exitCode stays -1.
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    } else {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace orlet::test
