#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace orlet::test {

// Runs a program to completion with a given environment and standard input, capturing its
// standard output and error.
class ChildProcess {
public:
    struct Result {
        std::string out;
        std::string err;
        int exitCode = -1; ///< when it exited
        int signal = 0;    ///< when a signal ended it
        // The child's largest resident set in KiB. The kernel counts the starting process's
        // own at the moment of the start too, so this is a bound, never less than the truth.
        long peakResidentKilobytes = 0;
        std::chrono::milliseconds elapsed{}; ///< from start to exit
    };

    static Result run(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& environment,
                      const std::string& input = "", bool keepInputOpen = false);

    // The same with `inputDescriptor` (a file, a pipe that a test feeds) as standard input,
    // closed here once the child has it. A child still running after `timeLimit` is killed.
    static Result run(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& environment, int inputDescriptor,
                      std::chrono::milliseconds timeLimit);

private:
    static Result runWith(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment,
                          int inputDescriptor, const std::string& input, bool keepInputOpen,
                          std::chrono::milliseconds timeLimit);
};

} // namespace orlet::test
