#pragma once

#include <string>

namespace orlet {

// What `--version` prints for the application and the helper.
class BuildInfo {
public:
    static std::string version();
    // The commit the build came from, "-dirty" when the tree had changes; "unknown" without git.
    static std::string revision();
    // "<program> <version> (git <revision>)"
    static std::string versionLine(const std::string& program);
};

} // namespace orlet
