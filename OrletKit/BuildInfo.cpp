/*
 * Builds the version text from the build's version and revision macros, as "<program> <version>
 * (git <revision>)".
 */
#include "OrletKit/BuildInfo.h"

#include "OrletRevision.h"

namespace orlet {

std::string BuildInfo::version() {
    return ORLET_VERSION;
}

std::string BuildInfo::revision() {
    return ORLET_GIT_REVISION;
}

std::string BuildInfo::versionLine(const std::string& program) {
    return program + " " + version() + " (git " + revision() + ")";
}

} // namespace orlet
