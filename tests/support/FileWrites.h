#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace orlet::test {

// Counts the times a file is written, as the file system reports them: a finished file linked or
// renamed onto its name (an atomic replace), or the file written in place and closed. Reads what
// has happened so far and never waits.
class FileWrites {
public:
    explicit FileWrites(const std::filesystem::path& file) : name_(file.filename().string()) {
        std::filesystem::create_directories(file.parent_path());
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, file.parent_path().c_str(),
                                           IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            throw std::system_error(errno, std::generic_category(), "inotify " + file.string());
        }
    }
    ~FileWrites() { ::close(fd_); }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    int count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return count_;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) {
                    record(event->mask);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    void record(std::uint32_t mask) {
        if (mask & (IN_CREATE | IN_MOVED_TO)) {
            ++count_;
            // A file created by opening its name is counted once, not again when closed.
            createdOpen_ = (mask & IN_CREATE) != 0;
        } else if (mask & IN_CLOSE_WRITE) {
            count_ += createdOpen_ ? 0 : 1;
            createdOpen_ = false;
        }
    }

    std::string name_;
    bool createdOpen_ = false;
    int fd_ = -1;
    int count_ = 0;
};

} // namespace orlet::test
