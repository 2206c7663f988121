#include "Platform/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orlet {
namespace {

std::filesystem::filesystem_error folderError(int code, const char* what,
                                              const std::filesystem::path& directory) {
    return std::filesystem::filesystem_error(what, directory,
                                             std::error_code(code, std::system_category()));
}

} // namespace

void PrivateFolder::prepare(const std::filesystem::path& directory, Loose loose) {
    if (directory.empty()) {
        return;
    }
    if (directory.has_parent_path()) {
        std::filesystem::create_directories(directory.parent_path());
    }
    // Created with its final mode, so it is never open to others, not even for a moment.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        throw folderError(errno, "cannot create the private folder", directory);
    }
    // Opened without following a link and checked through the descriptor, so what is checked
    // is what gets tightened: a link could be pointed somewhere else at any moment.
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        if (error == ENOTDIR && std::filesystem::is_symlink(directory)) {
            throw folderError(ELOOP, "a private folder must not be a link", directory);
        }
        throw folderError(error, "cannot open the private folder", directory);
    }
    struct stat status {};
    int error = ::fstat(folder, &status) == 0 ? 0 : errno;
    const char* why = "cannot check the private folder";
    if (error == 0 && status.st_uid != ::geteuid()) {
        error = EPERM;
        why = "a private folder must belong to this user";
    } else if (error == 0 && (status.st_mode & 077) != 0) {
        if (loose == Loose::refuse) {
            error = EACCES;
            why = "a private folder must be closed to other users (mode 0700)";
        } else if (::fchmod(folder, 0700) != 0) {
            error = errno;
            why = "cannot close the private folder to other users";
        }
    }
    ::close(folder);
    if (error != 0) {
        throw folderError(error, why, directory);
    }
}

} // namespace orlet
