/*
 * Runs PrivateFolder::prepare on one situation per case and checks whether it succeeds, which
 * filesystem_error code it throws when it refuses, and what permission bits the path ends with.
 * Each case's setUp builds its situation under a fresh temporary directory, with a sibling
 * `elsewhere` available as a link target. The loose setting chooses whether an open folder is
 * tightened to 0700 or refused.
 */
#include "Platform/PrivateFolder.h"

#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using Loose = PrivateFolder::Loose;

struct FolderCase {
    const char* sentence;
    // Puts something at `folder` (nothing: it is missing); false when that needs root.
    std::function<bool(const fs::path& folder, const fs::path& elsewhere)> setUp;
    // tighten lets prepare change an open folder to 0700; refuse makes it throw permission_denied
    // and leave the mode alone.
    Loose loose;
    // Empty when prepare must succeed; otherwise the code the thrown filesystem_error must carry.
    std::optional<std::errc> refusal;
    mode_t modeAfter; ///< of what the path names, or of the link's target (0: not checked)
};

// create_directory applies the process umask, so chmod sets the exact mode; false if the folder
// already existed or chmod failed.
bool makeFolder(const fs::path& at, mode_t mode) {
    return fs::create_directory(at) && ::chmod(at.c_str(), mode) == 0;
}

class PrivateFolderPrepare : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolderPrepare, MakesOrKeepsTheFolderPrivateOrRefusesIt) {
    const FolderCase& c = GetParam();
    test::TemporaryDirectory directory;
    const fs::path folder = directory.path() / "a" / "private";
    const fs::path elsewhere = directory.path() / "elsewhere";
    fs::create_directories(folder.parent_path());
    // Only the root-only case returns false, and skipping keeps it from counting as a failure on
    // ordinary accounts.
    if (!c.setUp(folder, elsewhere)) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    if (c.refusal) {
        try {
            PrivateFolder::prepare(folder, c.loose);
            // Reached only when prepare returned without throwing.
            FAIL() << "accepted";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), *c.refusal) << error.what();
        }
    } else {
        EXPECT_NO_THROW(PrivateFolder::prepare(folder, c.loose));
    }
    // Zero skips the stat where no directory is meant to exist at the path, as with a dangling
    // link or a plain file.
    if (c.modeAfter != 0) {
        struct stat status {};
        // stat follows links, so for the link case it reads the target and shows that prepare left
        // 0755 unchanged.
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        EXPECT_EQ(status.st_mode & 07777, c.modeAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderPrepare,
    testing::Values(
        FolderCase{"a missing folder is made private",
                   [](const fs::path& folder, const fs::path&) {
                       // Removing the parent leaves neither folder nor parent, so a successful
                       // prepare must create both before the 0700 check.
                       fs::remove(folder.parent_path());
                       return true;
                   },
                   Loose::refuse, std::nullopt, 0700},
        FolderCase{"an open folder is tightened when asked",
                   [](const fs::path& folder, const fs::path&) { return makeFolder(folder, 0755); },
                   Loose::tighten, std::nullopt, 0700},
        FolderCase{"an open folder is otherwise refused and left as it is",
                   [](const fs::path& folder, const fs::path&) { return makeFolder(folder, 0711); },
                   Loose::refuse, std::errc::permission_denied, 0711},
        FolderCase{"a link is refused and its target left as it is",
                   [](const fs::path& folder, const fs::path& elsewhere) {
                       fs::create_directory_symlink(elsewhere, folder);
                       // The target is open at 0755, so a prepare that followed the link would
                       // tighten it.
                       return makeFolder(elsewhere, 0755);
                   },
                   Loose::tighten, std::errc::too_many_symbolic_link_levels, 0755},
        FolderCase{"a link to nowhere is refused",
                   [](const fs::path& folder, const fs::path& elsewhere) {
                       // No target is made, so the link points at nothing.
                       fs::create_directory_symlink(elsewhere, folder);
                       return true;
                   },
                   Loose::refuse, std::errc::too_many_symbolic_link_levels, 0},
        FolderCase{"a file in the way is refused",
                   [](const fs::path& folder, const fs::path&) {
                       // The temporary stream is flushed and closed at the end of the statement,
                       // leaving a regular file where the folder should be.
                       std::ofstream(folder) << "file";
                       return true;
                   },
                   Loose::tighten, std::errc::not_a_directory, 0},
        FolderCase{"another user's folder is refused",
                   [](const fs::path& folder, const fs::path&) {
                       const passwd* nobody = ::getpwnam("nobody");
                       // Only root can chown to another user. The folder is already 0700, so
                       // ownership alone must cause the refusal.
                       return ::geteuid() == 0 && nobody != nullptr && makeFolder(folder, 0700) &&
                              ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
                   },
                   Loose::tighten, std::errc::operation_not_permitted, 0700}),
    test::SentenceName());

} // namespace
} // namespace orlet
