#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orlet {

// Whole-file reads and crash-safe replacements of user files.
class AtomicFile {
public:
    // The file's bytes, or nothing when it cannot be read.
    static std::optional<std::string> read(const std::filesystem::path& path);

    // The file's bytes, or nothing when there is no file at `path`. Throws std::system_error
    // naming the path when one exists but cannot be read: no permission, or not a regular file
    // (a pipe or a device would never end).
    static std::optional<std::string> readIfPresent(const std::filesystem::path& path);

    // Why the file at `path` cannot be replaced by one with the same owner and permissions
    // ("belongs to another user", "is read-only"), or nothing when it can or does not exist.
    // A symbolic link is judged by its target.
    static std::optional<std::string> whyNotReplaceable(const std::filesystem::path& path);

    // Replaces the file's content through a temporary file in the same folder and a rename, so
    // a reader sees the old or the new content, never a mix. A symbolic link is followed, so a
    // dotfile managed by a link farm stays a link; an existing file keeps its owner, group and
    // permission bits, and one that cannot keep them is left alone. `permissions`, when given,
    // replace the permission bits. Throws std::system_error naming the path.
    static void write(const std::filesystem::path& path, std::string_view content,
                      std::optional<std::filesystem::perms> permissions = std::nullopt);
};

} // namespace orlet
