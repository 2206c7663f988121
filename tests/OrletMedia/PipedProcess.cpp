/*
 * Runs a program as a child in its own process group, with pipes on its standard input, output and
 * error, so tests can feed it lines and watch what it prints. The constructor forks and execs,
 * then starts a reader thread in collect, which appends standard error to err_ and splits standard
 * output into lines_ under mutex_. lines, err, waitForLines and settle copy that state under the
 * same mutex. waitForExit reaps the child and caches its status. The destructor kills the group
 * and joins the reader.
 */
#include "PipedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orlet::test {

// The condition is checked before the deadline, so even a zero timeout evaluates it once; checks
// are 10 ms apart.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::map<std::string, std::string>
environmentWith(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> environment;
    // Entries without '=' are skipped, and a later entry with the same name overwrites an earlier
    // one.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [key, value] : changes) {
        // An empty value always erases the name, so a variable can't be set to the empty string
        // this way.
        if (value.empty()) {
            environment.erase(key);
        } else {
            environment[key] = value;
        }
    }
    return environment;
}

PipedProcess::PipedProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The pointer arrays are built before fork and point into envStrings and args, which stay
    // alive until execvpe.
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);

    // Taken before fork so the child can tell whether this process already died before
    // PR_SET_PDEATHSIG was set.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // Both sides call setpgid, so the group exists whichever runs first, and kill(-pid_) reaches
    // it. A failed execvpe exits with 127, which waitForExit reports.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // Should the test process die, its peers go with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that is already gone would never send the death signal, so the child gives up.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed the child's ends; otherwise collect would never see end of file and
    // the destructor's join would hang.
    input_ = in[1];
    reader_ = std::thread([this, outFD = out[0], errFD = err[0]] { collect(outFD, errFD); });
}

// If the child was never reaped, it is killed with its group and waited for, retrying on EINTR.
// The reader is joined last, once the kill has closed the writers.
PipedProcess::~PipedProcess() {
    closeInput();
    if (!status_) {
        ::kill(-pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        ::kill(-pid_, SIGKILL); // anything the program left behind in its group
    }
    reader_.join();
}

void PipedProcess::writeLine(const std::string& text) {
    const std::string line = text + "\n";
    std::size_t done = 0;
    // A failed write or closed input ends the loop. Because SIGPIPE is ignored, writing to a
    // program that closed its input fails instead of killing the test.
    while (input_ >= 0 && done < line.size()) {
        const ssize_t count = ::write(input_, line.data() + done, line.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
}

void PipedProcess::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

// Signals only the process, not its group.
void PipedProcess::kill(int signal) const {
    ::kill(pid_, signal);
}

std::vector<std::string> PipedProcess::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::string PipedProcess::err() const {
    const std::lock_guard lock(mutex_);
    return err_;
}

bool PipedProcess::waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    return eventually([&] { return lines().size() >= count; }, timeout);
}

// lastLine_ starts at construction, so a silent program settles after `quiet`; the wait gives up
// after 30 seconds regardless.
std::size_t PipedProcess::settle(std::chrono::milliseconds quiet) const {
    eventually(
        [&] {
            const std::lock_guard lock(mutex_);
            return std::chrono::steady_clock::now() - lastLine_ > quiet;
        },
        std::chrono::seconds(30));
    return lines().size();
}

std::optional<int> PipedProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (status_) {
        return status_;
    }
    eventually(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // For example, a SIGKILL (9) gives 137. The status is cached because a child can
                // be reaped only once.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return status_.has_value();
        },
        timeout);
    return status_;
}

void PipedProcess::collect(int outFD, int errFD) {
    pollfd fds[2] = {{outFD, POLLIN, 0}, {errFD, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // Woken now and then, so a stop of reading takes effect.
        fds[0].events = outputStopped_ ? 0 : POLLIN;
        if (::poll(fds, 2, 20) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || fd.revents == 0) {
                continue;
            }
            const ssize_t count = ::read(fd.fd, buffer, sizeof buffer);
            // End of file or a read error closes that pipe; fd -1 makes poll skip it.
            if (count <= 0) {
                ::close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            const std::lock_guard lock(mutex_);
            if (fd.fd == errFD) {
                err_.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            pending_.append(buffer, static_cast<std::size_t>(count));
            // Only complete lines are kept: "a\nb" yields "a" and leaves "b" in pending_ until its
            // line feed arrives.
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                lastLine_ = std::chrono::steady_clock::now();
            }
        }
    }
}

} // namespace orlet::test
