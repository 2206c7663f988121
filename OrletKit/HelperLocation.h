#pragma once

#include <optional>
#include <string>

namespace orlet {

// Where the `orlet` helper that hooks call lives: an installed copy has the stable path
// <prefix>/libexec/orlet/orlet; anywhere else it runs from a build tree.
class HelperLocation {
public:
    static bool isInstalled(const std::string& path);
    // What to tell the user who points hooks at `path`; nothing for an installed copy.
    static std::optional<std::string> warning(const std::string& path);
};

} // namespace orlet
