// Orlet installed into a scratch prefix, as `make install` does: exactly the expected files,
// valid desktop metadata and manual pages, and the installed programs working from there.
#include "ChildProcess.h"
#include "DBusDaemon.h"
#include "OrletHome.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "XDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace orlet::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every path checked below is relative to this install prefix, fixed at build time.
const fs::path prefix = ORLET_INSTALL_PREFIX;

Environment plainEnvironment(const fs::path& home) {
    // A scratch HOME and a fixed locale, so files written under home and the text of the output do
    // not depend on the user running the tests.
    return {{"PATH", std::getenv("PATH")}, {"HOME", home.string()}, {"LC_ALL", "C.UTF-8"}};
}

std::string contents(const fs::path& path) {
    // A file that cannot be opened gives an empty string rather than an error, so the checks on it
    // fail by not matching.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(InstalledTree, HoldsExactlyTheExpectedFiles) {
    std::set<std::string> expected = {
        "bin/orlet",
        "bin/orlet-app",
        "libexec/orlet/orlet",
        "libexec/orlet/OrletMedia/orlet-media",
        "libexec/orlet/OrletMedia/libOrletMedia.so",
        "share/applications/orlet.desktop",
        "share/metainfo/com.brambleowl.orlet.metainfo.xml",
        "share/icons/hicolor/scalable/apps/orlet.svg",
        "share/man/man1/orlet.1.gz",
        "share/man/man1/orlet-app.1.gz",
        "share/doc/orlet/copyright",
        "share/doc/orlet/changelog.gz",
    };
    // The nine raster sizes add nine icon paths, e.g. 48 gives
    // share/icons/hicolor/48x48/apps/orlet.png, for 21 expected entries in all.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("share/icons/hicolor/" + folder + "/apps/orlet.png");
    }
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        // is_directory follows links, so directories are left out unless they are themselves
        // links; files and every symlink, including bin/orlet, are counted.
        if (!entry.is_directory() || entry.is_symlink()) {
            found.insert(entry.path().lexically_relative(prefix).string());
        }
    }
    EXPECT_EQ(found, expected);

    // One name per folder, whatever the case.
    std::set<std::string> folded;
    for (const std::string& path : found) {
        std::string lower = path;
        // Paths are lowered byte by byte, so two names that are equal apart from ASCII case
        // collide in `folded`.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_TRUE(folded.insert(lower).second) << path << " differs from another only in case";
    }
    // The link on the PATH leads to the helper the hooks call, and stays right when the tree
    // moves.
    EXPECT_EQ(fs::read_symlink(prefix / "bin/orlet"), "../libexec/orlet/orlet");
    // Besides the link's text, both paths must resolve to the same file, which shows the relative
    // target works from bin.
    EXPECT_TRUE(fs::equivalent(prefix / "bin/orlet", prefix / "libexec/orlet/orlet"));
    for (const char* program :
         {"bin/orlet-app", "libexec/orlet/orlet", "libexec/orlet/OrletMedia/orlet-media"}) {
        // Each program must be executable by others, not only by its owner.
        EXPECT_NE(fs::status(prefix / program).permissions() & fs::perms::others_exec,
                  fs::perms::none)
            << program;
    }
    const std::string entry = contents(prefix / "share/applications/orlet.desktop");
    for (const char* line :
         {"Exec=orlet-app %U\n", "MimeType=x-scheme-handler/orlet;\n", "Categories=Utility;\n",
          "StartupNotify=true\n", "X-GNOME-Autostart-enabled=true\n", "Icon=orlet\n"}) {
        // Each key is matched together with its newline, so a line carrying extra text after the
        // value does not match.
        EXPECT_THAT(entry, ::testing::HasSubstr(line));
    }
    // The entry must not carry NoDisplay at all, whatever its value.
    EXPECT_THAT(entry, ::testing::Not(::testing::HasSubstr("NoDisplay")));
}

struct CheckCase {
    const char* sentence;
    std::vector<std::string> argv; ///< relative paths are in the prefix
};

class InstalledFileChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(InstalledFileChecks, PassWithoutAComplaint) {
    std::vector<std::string> argv = GetParam().argv;
    for (std::string& word : argv) {
        // Only words beginning with share/ are turned into prefix paths; tool names and options
        // pass through unchanged.
        if (word.starts_with("share/")) {
            word = (prefix / word).string();
        }
    }
    TemporaryDirectory home("/tmp/orlet-install-home-");
    const auto result = ChildProcess::run(argv, plainEnvironment(home.path()));
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // man(1) reports what groff would warn about on standard error, with success.
    EXPECT_EQ(result.err, "") << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledFileChecks,
    testing::Values(CheckCase{"the desktop entry",
                              {"desktop-file-validate", "share/applications/orlet.desktop"}},
                    CheckCase{"the metainfo",
                              {"appstreamcli", "validate", "--no-net", "--pedantic",
                               "share/metainfo/com.brambleowl.orlet.metainfo.xml"}},
                    CheckCase{"the application's manual page",
                              {"man", "--warnings", "-l", "share/man/man1/orlet-app.1.gz"}},
                    CheckCase{"the helper's manual page",
                              {"man", "--warnings", "-l", "share/man/man1/orlet.1.gz"}}),
    SentenceName());

struct VersionCase {
    const char* sentence;
    std::string program;
    std::string option;
    std::string starts; ///< what the output begins with
};

class InstalledOptions : public testing::TestWithParam<VersionCase> {};

TEST_P(InstalledOptions, AnswerWithoutADisplay) {
    const VersionCase& c = GetParam();
    TemporaryDirectory home("/tmp/orlet-install-home-");
    // No DISPLAY: these answer before anything graphical starts.
    const auto result =
        ChildProcess::run({(prefix / c.program).string(), c.option}, plainEnvironment(home.path()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(c.starts)) << result.out;
    // Only --version output is checked in full: the program name, three dot-separated numbers, a
    // twelve-hex-digit commit in parentheses with an optional -dirty suffix, and a newline. Help
    // output only needs to begin with its first words.
    if (c.option == "--version") {
        EXPECT_THAT(result.out,
                    ::testing::MatchesRegex(c.starts + " [0-9]+\\.[0-9]+\\.[0-9]+ "
                                                       "\\(git [0-9a-f]{12}(-dirty)?\\)\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledOptions,
    testing::Values(
        VersionCase{"the application's version", "bin/orlet-app", "--version", "Orlet"},
        VersionCase{"the helper's version", "bin/orlet", "--version", "orlet"},
        VersionCase{"the application's help", "bin/orlet-app", "--help", "usage: orlet-app [URL…]"},
        VersionCase{"the helper's help", "bin/orlet", "--help", "usage: orlet <command>"}),
    SentenceName());

struct ConnectCase {
    const char* sentence;
    fs::path helper;  ///< as the user runs it
    fs::path written; ///< what the hooks call
    bool warns;
};

class ConnectPaths : public testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectPaths, HooksCallTheHelperWhereItIsInstalled) {
    const ConnectCase& c = GetParam();
    TemporaryDirectory home("/tmp/orlet-install-home-");
    // The settings folder is made before connecting; the settings.json written there is read back
    // below.
    fs::create_directories(home.path() / ".claude");
    const auto result =
        ChildProcess::run({c.helper.string(), "connect", "claude"}, plainEnvironment(home.path()));
    // ASSERT stops the test here on failure, since a failed connect leaves no settings to read.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string settings = contents(home.path() / ".claude/settings.json");
    // Shell-quoted, as every hook command is written.
    EXPECT_THAT(settings, ::testing::HasSubstr("\"command\": \"'" + c.written.string() +
                                               "' agent-hook claude\""));
    // Only the helper run from the build tree may print the build-tree warning; the installed one
    // must stay quiet.
    EXPECT_EQ(result.err.find("build tree") != std::string::npos, c.warns) << result.err;
}

// The installed case expects the hooks to name the libexec path that the bin link points to; the
// build-tree case expects the canonical path of the helper it ran.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectPaths,
    testing::Values(ConnectCase{"the installed helper through its link on the PATH",
                                prefix / "bin/orlet", prefix / "libexec/orlet/orlet", false},
                    ConnectCase{"the build tree's helper", ORLET_HELPER_PATH,
                                fs::canonical(ORLET_HELPER_PATH), true}),
    SentenceName());

// The installed application on a display of its own: its media helper comes from the prefix, and
// a second start hands its URL over and exits.
TEST(InstalledApplication, StartsFromThePrefixAndTakesTheURLOfASecondStart) {
    // Skips the test, reporting which tool is missing, when the tools for a virtual X display are
    // absent.
    if (const auto missing = XDesktop::missingTools(false)) {
        GTEST_SKIP() << *missing;
    }
    const auto desktop = XDesktop::startXvfb(1440, 900);
    // The media helper reads MPRIS: without a session bus it would exit at once.
    const DBusDaemon bus;
    // Enables debug output for the application's logging categories; the checks below read its
    // standard error.
    OrletHome home(Environment{{"QT_LOGGING_RULES", "com.brambleowl.orlet.*.debug=true"},
                               {"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    const auto first = home.start(*desktop);
    ASSERT_TRUE(first->waitForErr("first frame after", 30s)) << first->err();

    const fs::path mediaHost = prefix / "libexec/orlet/OrletMedia/orlet-media";
    // Scans /proc for a process whose exe link is the installed media helper and whose parent is
    // the first instance, so a helper from elsewhere, or one started by another process, does not
    // count.
    const auto childRunning = [&] {
        for (const auto& process : fs::directory_iterator("/proc")) {
            std::error_code error;
            const fs::path exe = fs::read_symlink(process.path() / "exe", error);
            if (!error && exe == mediaHost) {
                std::ifstream stat(process.path() / "stat");
                std::string pid, name, state, parent;
                // The fourth field of /proc/<pid>/stat is the parent's pid.
                stat >> pid >> name >> state >> parent;
                if (parent == std::to_string(first->pid())) {
                    return true;
                }
            }
        }
        return false;
    };
    // Polled for up to 15 s, since the helper may appear some time after the first instance
    // starts.
    EXPECT_TRUE(eventually(childRunning, 15s)) << "no " << mediaHost << " under Orlet\n"
                                               << first->err();
    EXPECT_THAT(first->err(),
                ::testing::Not(::testing::HasSubstr("Cannot register the symbol font")));

    // The second start is given the URL; it must exit with code 0 within 15 s, while the first
    // instance must log the same URL and keep running.
    const auto second = home.start(*desktop, {"orlet://expand"});
    const auto exit = second->waitForExit(15s);
    ASSERT_TRUE(exit) << "the second start is still running\n" << second->err();
    EXPECT_EQ(exit->code, 0) << second->err();
    EXPECT_TRUE(first->waitForErr("orlet://expand")) << first->err();
    EXPECT_TRUE(first->running());
}

} // namespace
} // namespace orlet::test
