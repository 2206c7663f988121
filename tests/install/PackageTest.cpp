// The Debian package `make package` builds: its control data and files, lintian's verdict, and
// (as root) an installation on this machine that a purge takes back without a trace.
#include "ChildProcess.h"
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace orlet::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Environment = std::map<std::string, std::string>;

// The only environment the package tools see: the test's own PATH, HOME (default /root), a fixed
// C.UTF-8 locale so output is the same everywhere, and DEBIAN_FRONTEND=noninteractive so apt and
// dpkg never stop to ask a question.
Environment plain(const fs::path& home = "/root") {
    return {{"PATH", std::getenv("PATH")},
            {"HOME", home.string()},
            {"LC_ALL", "C.UTF-8"},
            {"DEBIAN_FRONTEND", "noninteractive"}};
}

// Returns the first file with a .deb extension in ORLET_PACKAGE_DIR, in the order the directory
// iterator yields them, so only one package should lie there; an empty path means none was found,
// which the tests assert on before using it.
fs::path package() {
    for (const auto& entry : fs::directory_iterator(ORLET_PACKAGE_DIR)) {
        if (entry.path().extension() == ".deb") {
            return entry.path();
        }
    }
    return {};
}

// Every command here starts from plain() unless a test builds its own environment; nothing else of
// this process's environment reaches the child.
ChildProcess::Result run(const std::vector<std::string>& argv, const Environment& env = plain()) {
    return ChildProcess::run(argv, env);
}

// The files the package holds, as absolute paths ("/usr/bin/orlet").
std::vector<std::string> packagedFiles() {
    std::vector<std::string> files;
    // dpkg-deb -c prints one tar-style line per member, permissions first, path last.
    std::istringstream listing(run({"dpkg-deb", "-c", package().string()}).out);
    for (std::string line; std::getline(listing, line);) {
        // A permission string starting with "d" marks a directory; these are skipped, so the list
        // holds files and symlinks only.
        if (line.starts_with("d")) {
            continue;
        }
        // Keeps the path from the slash after the leading dot, so "... ./usr/bin/orlet" gives
        // "/usr/bin/orlet"; a line with no "./" yields npos + 1, which wraps to 0 and keeps the
        // whole line.
        std::string path = line.substr(line.find("./") + 1);
        // A symlink is listed as "path -> target"; cutting at the arrow leaves just the link's own
        // path.
        if (const auto arrow = path.find(" -> "); arrow != std::string::npos) {
            path.resize(arrow);
        }
        files.push_back(path);
    }
    return files;
}

TEST(DebianPackage, DependsOnItsLibrariesAndTheProgramsOrletStarts) {
    // ASSERT rather than EXPECT, so the checks below never run dpkg-deb on an empty path.
    ASSERT_FALSE(package().empty()) << "no package in " << ORLET_PACKAGE_DIR;
    const auto control = run(
        {"dpkg-deb", "-f", package().string(), "Package", "Depends", "Recommends", "Architecture"});
    ASSERT_EQ(control.exitCode, 0) << control.err;
    EXPECT_THAT(control.out, HasSubstr("Package: orlet\n"));
    EXPECT_THAT(control.out, HasSubstr("Architecture: amd64\n"));
    // From dpkg-shlibdeps, then the programs, sounds and plug-ins it loads by name.
    for (const char* dependency :
         {"libqt6core6", "libqt6quick6", "libqt6widgets6", "libx11-6", "libical3", "libpulse0",
          "pulseaudio-utils", "sound-theme-freedesktop", "xdg-utils", "qml6-module-qtquick,",
          "libqt6svg6"}) {
        EXPECT_THAT(control.out, HasSubstr(dependency));
    }
    // Matches the whole Recommends field as one string, so the order of the two packages matters.
    EXPECT_THAT(control.out, HasSubstr("Recommends: upower, geoclue-2.0"));

    const std::vector<std::string> files = packagedFiles();
    for (const char* path :
         {"/usr/bin/orlet-app", "/usr/bin/orlet", "/usr/libexec/orlet/orlet",
          "/usr/libexec/orlet/OrletMedia/orlet-media",
          "/usr/libexec/orlet/OrletMedia/libOrletMedia.so", "/usr/share/applications/orlet.desktop",
          "/usr/share/man/man1/orlet.1.gz", "/usr/share/icons/hicolor/48x48/apps/orlet.png",
          "/usr/share/doc/orlet/copyright"}) {
        EXPECT_THAT(files, ::testing::Contains(std::string(path)));
    }
    // The exact count of files and symlinks, directories excluded; adding or removing anything
    // packaged means changing this number. The full listing is printed on failure.
    EXPECT_EQ(files.size(), 21u) << ::testing::PrintToString(files);
}

TEST(DebianPackage, LintianFindsNoErrors) {
    ASSERT_FALSE(package().empty());
    // lintian's exit status fails on errors only; the second check also catches any "E: " line in
    // its output.
    const auto lintian = run({"lintian", "--fail-on", "error", package().string()});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out << lintian.err;
    EXPECT_THAT(lintian.out, ::testing::Not(HasSubstr("E: "))) << lintian.out;
}

// Installed onto this machine with apt, as a user would, and purged however the test ends.
class InstalledPackage : public testing::Test {
protected:
    void SetUp() override {
        // Installing and purging changes the machine, so without root the test is skipped, not
        // failed.
        if (::geteuid() != 0) {
            GTEST_SKIP() << "installing the package on this machine needs root";
        }
        // Any status containing "installed" counts as present; the purge in TearDown would
        // otherwise remove the user's own copy.
        if (run({"dpkg-query", "-W", "-f=${Status}", "orlet"}).out.find("installed") !=
            std::string::npos) {
            GTEST_SKIP() << "orlet is already installed here; this test leaves it alone";
        }
        // Read before installing, so TearDown can check that each of these paths is gone after the
        // purge.
        files_ = packagedFiles();
        const auto install =
            run({"apt-get", "install", "-y", "-q", "--no-install-recommends", package().string()});
        // Set before the exit code is checked, so that a failed or partial install is still purged
        // in TearDown.
        installed_ = true;
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }

    void TearDown() override {
        if (!installed_) {
            return;
        }
        // --purge removes the package's configuration files as well, which a plain remove would
        // leave behind.
        const auto purge = run({"apt-get", "remove", "--purge", "-y", "-q", "orlet"});
        EXPECT_EQ(purge.exitCode, 0) << purge.out << purge.err;
        for (const std::string& file : files_) {
            // symlink_status does not follow links, so a dangling symlink left behind still
            // counts.
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file << " is left behind";
        }
        // packagedFiles() skips directories, so the package's own folders are checked here by
        // name.
        for (const char* folder : {"/usr/libexec/orlet", "/usr/share/doc/orlet"}) {
            EXPECT_FALSE(fs::exists(folder)) << folder << " is left behind";
        }
    }

    std::vector<std::string> files_;
    bool installed_ = false;
};

TEST_F(InstalledPackage, PutsTheHelperOnThePathAndOwnsTheURLScheme) {
    // A throwaway home with XDG folders inside it, so connect and xdg-mime write there instead of
    // in root's real home.
    TemporaryDirectory home("/tmp/orlet-package-home-");
    Environment env = plain(home.path());
    env["XDG_CONFIG_HOME"] = (home.path() / ".config").string();
    env["XDG_DATA_HOME"] = (home.path() / ".local/share").string();
    // A standard system PATH, independent of the one the test runs with, so the installed programs
    // are found the way a user's shell would find them.
    env["PATH"] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

    EXPECT_EQ(run({"orlet-app", "--version"}, env).exitCode, 0);
    const auto manual = run({"man", "-w", "orlet"}, env);
    // man -w prints only where the page lives; it must be the page the package installed.
    EXPECT_EQ(manual.out, "/usr/share/man/man1/orlet.1.gz\n") << manual.err;

    // ~/.claude is created first; connect then writes settings.json inside it.
    fs::create_directories(home.path() / ".claude");
    const auto connect = run({"orlet", "connect", "claude"}, env);
    ASSERT_EQ(connect.exitCode, 0) << connect.err;
    EXPECT_EQ(connect.err, "");
    std::ifstream settings(home.path() / ".claude/settings.json");
    std::stringstream text;
    text << settings.rdbuf();
    // The hook must call the installed helper under /usr/libexec, quoted, not a copy found
    // elsewhere.
    EXPECT_THAT(text.str(), HasSubstr("'/usr/libexec/orlet/orlet' agent-hook claude"));

    // The package's desktop file must be the default handler for the orlet: URL scheme after
    // installation.
    const auto handler = run({"xdg-mime", "query", "default", "x-scheme-handler/orlet"}, env);
    EXPECT_EQ(handler.out, "orlet.desktop\n") << handler.err;
}

} // namespace
} // namespace orlet::test
