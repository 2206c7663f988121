/*
 * Compares the memory, storage and CPU samplers with free, df and vmstat run as child processes on
 * this machine, with a fixed PATH and the C locale so that the tools' columns parse alike
 * everywhere. Tool output is split into lines and whitespace-separated words, and sizes must agree
 * within 1% while CPU load must agree within 5 points. Each comparison runs inside withOneRetry: a
 * mismatch on the first attempt only asks for another try, and only the second attempt's
 * expectations decide. The CPU test first starts stress-ng on one core in a process group of its
 * own, so that there is load to measure.
 */
#include "ChildProcess.h"
#include "System/CPUSampler.h"
#include "System/MemorySampler.h"
#include "System/StorageSampler.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The samplers against the system's own tools on this very machine. Memory and load move
// while the tools run, so each comparison gets a second chance.

namespace orlet {
namespace {

using namespace std::chrono_literals;

// The C locale keeps number formats and column headings in the form parsed below.
std::map<std::string, std::string> toolEnvironment() {
    return {{"PATH", "/usr/bin:/bin"}, {"LC_ALL", "C"}};
}

// Stream extraction skips any run of spaces, so padded columns still come out one word each.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Difference as a fraction of b, with the divisor floored at 1 so a zero reference cannot divide
// by zero; a of 1010 against b of 1000 gives 0.01.
double relative(double a, double b) {
    return std::abs(a - b) / std::max(std::abs(b), 1.0);
}

// The attempt returns false to ask for a retry; when called with true it must decide through its
// expectations, and its return value is ignored.
template <typename Attempt> void withOneRetry(Attempt attempt) {
    if (!attempt(false)) {
        attempt(true);
    }
}

TEST(MachineTest, MemoryTotalAndAvailableMatchFree) {
    withOneRetry([](bool last) {
        const std::optional<MemoryStats> stats = MemorySampler().sample();
        const auto free = test::ChildProcess::run({"free", "-b"}, toolEnvironment());
        EXPECT_TRUE(stats);
        EXPECT_EQ(free.exitCode, 0);
        // A missing sample or a failed tool is reported at once and ends the attempt, with no
        // retry.
        if (!stats || free.exitCode != 0) {
            return true;
        }
        // "Mem:  total used free shared buff/cache available"
        std::vector<std::string> mem;
        // The last line starting with "Mem:" wins.
        for (const std::string& line : lines(free.out)) {
            if (line.starts_with("Mem:")) {
                mem = words(line);
            }
        }
        EXPECT_GE(mem.size(), 7u) << free.out;
        if (mem.size() < 7) {
            return true;
        }
        const double total = std::stod(mem[1]);
        const double available = std::stod(mem[6]);
        // Our available memory is total minus used, set against free's available column.
        const double ours = static_cast<double>(stats->total - stats->used);
        // On the first attempt a difference above 1% only asks for a retry, without failing
        // anything.
        if (!last && (relative(stats->total, total) > 0.01 || relative(ours, available) > 0.01)) {
            return false;
        }
        EXPECT_LE(relative(stats->total, total), 0.01) << free.out;
        EXPECT_LE(relative(ours, available), 0.01) << "ours " << ours << "\n" << free.out;
        return true;
    });
}

TEST(MachineTest, StorageMatchesDf) {
    withOneRetry([](bool last) {
        const auto df = test::ChildProcess::run({"df", "-B1", "/"}, toolEnvironment());
        StorageSampler sampler;
        const std::optional<StorageStats> stats = sampler.sample(std::chrono::steady_clock::now());
        EXPECT_TRUE(stats);
        const std::vector<std::string> rows = lines(df.out);
        EXPECT_GE(rows.size(), 2u) << df.out;
        if (!stats || rows.size() < 2) {
            return true;
        }
        // "Filesystem 1B-blocks Used Available Use% Mounted on"
        const std::vector<std::string> row = words(rows[1]);
        EXPECT_GE(row.size(), 4u) << df.out;
        if (row.size() < 4) {
            return true;
        }
        // With -B1 the sizes are in bytes; after the heading the first row's columns 1 and 3 hold
        // the total and the available space.
        const double total = std::stod(row[1]);
        const double available = std::stod(row[3]);
        if (!last && (relative(stats->total, total) > 0.01 ||
                      relative(stats->available, available) > 0.01)) {
            return false;
        }
        EXPECT_LE(relative(stats->total, total), 0.01) << df.out;
        EXPECT_LE(relative(stats->available, available), 0.01) << df.out;
        return true;
    });
}

// stress-ng in a process group of its own, ended with it.
class Stress {
public:
    // The child makes its own process group so the destructor can kill stress-ng together with its
    // workers, and asks for SIGTERM if the test process dies; 127 is its exit code when exec
    // fails.
    explicit Stress(int seconds) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string timeout = std::to_string(seconds) + "s";
            ::execlp("stress-ng", "stress-ng", "--cpu", "1", "--cpu-method", "int64", "--timeout",
                     timeout.c_str(), "--quiet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The parent sets the group as well, so it exists before kill() whichever process runs
        // first; a failed fork leaves a negative pid and nothing to end.
        if (pid_ > 0) {
            ::setpgid(pid_, pid_);
        }
    }
    ~Stress() {
        // Kills the whole group through the negative pid, then reaps the direct child.
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Stress(const Stress&) = delete;
    Stress& operator=(const Stress&) = delete;

private:
    pid_t pid_ = -1;
};

TEST(MachineTest, CPULoadMatchesVmstatUnderLoadOnOneCore) {
    Stress stress(10);
    // Time for the worker to get going.
    std::this_thread::sleep_for(300ms);
    withOneRetry([](bool last) {
        CPUSampler sampler;
        // The first sample is a baseline, and the second covers the time vmstat took.
        sampler.sample();
        const auto vmstat = test::ChildProcess::run({"vmstat", "1", "2"}, toolEnvironment());
        const std::optional<CPULoad> load = sampler.sample();
        EXPECT_TRUE(load);
        const std::vector<std::string> rows = lines(vmstat.out);
        EXPECT_GE(rows.size(), 4u) << vmstat.out;
        if (!load || rows.size() < 4) {
            return true;
        }
        // The second data line covers the one-second interval; idle and I/O wait are not
        // busy time.
        const std::vector<std::string> heading = words(rows[1]);
        const std::vector<std::string> values = words(rows.back());
        // A column's value found by its heading; a missing heading or a short row gives 0.
        const auto column = [&](const std::string& name) {
            const auto at = std::find(heading.begin(), heading.end(), name);
            return at == heading.end() ||
                           static_cast<std::size_t>(at - heading.begin()) >= values.size()
                       ? 0.0
                       : std::stod(values[static_cast<std::size_t>(at - heading.begin())]);
        };
        // Busy percentage from vmstat: 100 minus idle and I/O wait.
        const double theirs = 100 - column("id") - column("wa");
        const double ours = load->total * 100;
        // One of the cores is busy: the load cannot be near idle. On a loaded machine the
        // worker may start late, which the retry allows for.
        const double oneCore = 100.0 / static_cast<double>(load->perCore.size());
        if (!last && (ours < oneCore - 10 || std::abs(ours - theirs) > 5)) {
            return false;
        }
        EXPECT_GE(ours, oneCore - 10);
        EXPECT_LE(std::abs(ours - theirs), 5.0) << "ours " << ours << "\n" << vmstat.out;
        return true;
    });
}

} // namespace
} // namespace orlet
