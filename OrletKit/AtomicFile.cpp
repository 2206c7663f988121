/*
 * Reads whole regular files, and replaces files so that a reader sees either the old bytes or the
 * new ones. Reading opens the file without blocking, checks that the descriptor is a regular file,
 * and reads to end of file. Writing follows a symbolic link and refuses a file that
 * whyNotReplaceable objects to. It then fills a temporary file beside the target, gives it the old
 * group and permission bits, flushes it and renames it over the target. Failures throw
 * std::system_error with the path in the message, and a temporary file that was created is
 * unlinked before the throw.
 */
#include "OrletKit/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;

// Builds the message as the action, a space, then the path, e.g. "cannot write /home/u/.zshrc".
[[noreturn]] void fail(int error, const std::string& what, const fs::path& path) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Falls back to a mask of 022 when the status file or its Umask line is missing. With that mask
// the result is 0666 & ~022 = 0644. A line "Umask:\t0077" parses in base 8 to 077, which gives
// 0600.
mode_t newFileMode() {
    // umask(2) would change the mask for every thread for a moment; the kernel reports it here.
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}

// Only a path that is itself a link is resolved, and weakly_canonical resolves every link along
// it. On any error the link path is returned unchanged.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path target = fs::weakly_canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

// Loops because write may store only part of the buffer. If 4096 of 10000 bytes go out, the next
// call sends the remaining 5904. On a failure other than EINTR it returns false and leaves errno
// for the caller.
bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Closes the descriptor when it leaves scope, including when fail throws. Copying is deleted so
// that one descriptor is never closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

// Folds every read error into nothing, so a missing file and an unreadable one look the same to
// the caller.
std::optional<std::string> AtomicFile::read(const fs::path& path) {
    try {
        return readIfPresent(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::string> AtomicFile::readIfPresent(const fs::path& path) {
    // Non-blocking: opening a named pipe for reading would otherwise wait for a writer.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // Only ENOENT means absent; any other open error, such as EACCES, is thrown.
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        fail(errno, "cannot read", path);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        fail(errno, "cannot read", path);
    }
    // The check uses the opened descriptor, so it judges the same file that will be read. A
    // directory reports EISDIR; a pipe, socket or device reports EINVAL.
    if (!S_ISREG(info.st_mode)) {
        fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, "cannot read a non-regular file", path);
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "cannot read", path);
        }
        // A read of zero bytes marks end of file, which is the only way out of the loop apart from
        // a throw.
        if (count == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

std::optional<std::string> AtomicFile::whyNotReplaceable(const fs::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link is judged by its target. A path that cannot be
    // stat'ed counts as no objection.
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return "is not a regular file";
    }
    // The replacement is created by this user: another user's file would change hands.
    if (info.st_uid != ::geteuid()) {
        return "belongs to another user";
    }
    // AT_EACCESS checks against the effective user and group, the same identity as the geteuid
    // check above.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return "is read-only";
    }
    return std::nullopt;
}

void AtomicFile::write(const fs::path& requested, std::string_view content,
                       std::optional<fs::perms> permissions) {
    const fs::path path = resolved(requested);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

    struct stat existing {};
    // exists is decided on the resolved path, so a dangling link counts as a new file.
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        if (const std::optional<std::string> why = whyNotReplaceable(path)) {
            throw std::system_error(EPERM, std::generic_category(),
                                    "cannot replace " + path.string() + ", which " + *why);
        }
    }
    // Precedence: explicit permissions, then the existing file's bits, then 0666 less the process
    // umask.
    const mode_t mode = permissions ? static_cast<mode_t>(*permissions) & 07777
                        : exists    ? (existing.st_mode & 07777)
                                    : newFileMode();

    // Built by appending: GCC 12 warns falsely about "." + std::string at -O3.
    std::string name = ".";
    name += path.filename().string();
    name += ".orlet-XXXXXX";
    // Example: for settings.json this gives "<folder>/.settings.json.orlet-XXXXXX", and mkstemp
    // replaces the six X characters in place. Keeping the temporary file in the same folder keeps
    // the rename on one filesystem.
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail(errno, "cannot create a temporary file beside", path);
    }
    const fs::path temporary = pattern;
    // Used only before the descriptor is closed. It closes the file, removes the temporary and
    // throws.
    const auto abandon = [&](int error, const char* what) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(error, what, path);
    };
    if (!writeAll(fd, content)) {
        abandon(errno, "cannot write");
    }
    // A folder with the set-group-ID bit, or our own group, may differ from the file's group.
    if (struct stat created{}; exists && ::fstat(fd, &created) == 0 &&
                               created.st_gid != existing.st_gid &&
                               ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        // The group is changed only when it differs from the old one, so a plain new file skips
        // the chown.
        abandon(errno, "cannot keep the group of");
    }
    // Runs after the chown, because changing the group can clear set-ID bits.
    if (::fchmod(fd, mode) != 0) {
        abandon(errno, "cannot set the permissions of");
    }
    // The data must be on disk before the rename, or a crash could leave the new name holding an
    // empty or partial file.
    if (::fsync(fd) != 0) {
        abandon(errno, "cannot flush");
    }
    // A failing close can report a deferred write error, so the temporary file is dropped rather
    // than renamed.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(error, "cannot write", path);
    }
    // rename swaps the name in one step; afterwards the folder is fsynced, and errors there are
    // ignored because the content is already in place.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(error, "cannot replace", path);
    }
    // Make the rename itself survive a crash.
    if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace orlet
