#pragma once

#include <filesystem>

namespace orlet {

// A folder that only this user may enter: the real fence around a socket, which another user
// must neither reach nor swap for one of their own.
class PrivateFolder {
public:
    // What becomes of a folder of ours that others may enter.
    enum class Loose {
        tighten, ///< their access is taken away
        refuse,  ///< refused: something of theirs may already be inside
    };

    // Creates `directory` (and its parents) when missing, with mode 0700 from the start. Throws
    // std::filesystem::filesystem_error when it cannot, when `directory` is a symbolic link
    // (ELOOP), belongs to another user (EPERM), or is open to others and `loose` refuses that
    // (EACCES).
    static void prepare(const std::filesystem::path& directory, Loose loose);
};

} // namespace orlet
