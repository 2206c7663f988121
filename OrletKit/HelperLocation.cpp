/*
 * Tells an installed helper from a build-tree copy by the shape of its path alone, and words the
 * warning given for any other copy.
 */
#include "OrletKit/HelperLocation.h"

#include <filesystem>

namespace orlet {

bool HelperLocation::isInstalled(const std::string& path) {
    // lexically_normal folds "." and ".." without touching the disk, so
    // /usr/local/libexec/orlet/../orlet/orlet still counts as installed.
    const std::filesystem::path helper = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path folder = helper.parent_path();
    return helper.is_absolute() && helper.filename() == "orlet" && folder.filename() == "orlet" &&
           folder.parent_path().filename() == "libexec";
}

std::optional<std::string> HelperLocation::warning(const std::string& path) {
    if (isInstalled(path)) {
        return std::nullopt;
    }
    return "The hooks run " + path +
           " in a build tree: they stop working when it is cleaned or moved. Install Orlet "
           "and connect again from the installed copy.";
}

} // namespace orlet
