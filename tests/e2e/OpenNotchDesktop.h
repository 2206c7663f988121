// The open notch in the running application on a desktop of its own, driven by the real pointer
// and read the way a screen reader reads it: over AT-SPI, from an accessibility bus of the test's
// own.
#pragma once

#include "ChildProcess.h"
#include "DBusDaemon.h"
#include "OrletHome.h"
#include "ToneFile.h"
#include "XDesktop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orlet::test {

using namespace std::chrono_literals;

inline const char* const mprisPlugin = "/usr/lib/mpv-mpris/mpris.so";
inline const char* const busLauncher = "/usr/libexec/at-spi-bus-launcher";
inline const char* const python = "/usr/bin/python3";

inline constexpr int screenWidth = 1440;
inline constexpr int screenHeight = 900;
inline constexpr int middle = screenWidth / 2;
// Below the open notch's content, above its rounded bottom corners.
inline constexpr int openBodyRow = 170;

// One object of the application's accessible tree that is on screen.
struct Accessible {
    std::string role;
    std::string name;
    PixelRect extents;
    bool selected = false;

    int centreX() const { return extents.x + extents.width / 2; }
    int centreY() const { return extents.y + extents.height / 2; }
};

inline std::ostream& operator<<(std::ostream& out, const std::vector<Accessible>& tree) {
    for (const Accessible& accessible : tree) {
        out << "  " << accessible.role << " \"" << accessible.name << "\""
            << (accessible.selected ? " selected" : "") << "\n";
    }
    return out;
}

// The lines of accessible_tree.py.
inline std::vector<Accessible> parseTree(const std::string& listing) {
    std::vector<Accessible> tree;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 7) {
            continue;
        }
        tree.push_back({fields[0],
                        fields[1],
                        {std::stoi(fields[2]), std::stoi(fields[3]), std::stoi(fields[4]),
                         std::stoi(fields[5])},
                        fields[6] == "1"});
    }
    return tree;
}

inline bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// The application on Xorg's dummy driver with a compositor, a session bus of its own carrying
// an accessibility bus, and a private system bus with nobody on it.
class OpenNotchDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(true)) {
            GTEST_SKIP() << "no dummy Xorg: " << *missing;
        }
        for (const char* needed : {busLauncher, python, "/usr/lib/python3/dist-packages/pyatspi",
                                   "/usr/bin/mpv", mprisPlugin, "/usr/bin/playerctl"}) {
            if (::access(needed, R_OK) != 0) {
                GTEST_SKIP() << "missing " << needed;
            }
        }
        ASSERT_FALSE(session_.address().empty()) << "the session bus did not start";
        ASSERT_FALSE(system_.address().empty()) << "the system bus did not start";
        desktop_ = XDesktop::startXorgDummy({{"L", 0, 0, screenWidth, screenHeight, true}});
        desktop_->startCompositor();
        // The launcher puts the accessibility bus's address on the session bus, where Qt and
        // pyatspi look for it; that bus starts the registry itself.
        accessibilityBus_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{busLauncher}, accessibilityEnvironment());
        ASSERT_TRUE(eventually([&] { return session_.hasOwner("org.a11y.Bus"); }, 20s))
            << accessibilityBus_->err();
    }

    void TearDown() override {
        if (HasFailure() && desktop_ != nullptr) {
            screenshot("failure");
        }
        orlet_.reset();
        mpv_.reset();
        accessibilityBus_.reset();
    }

    Environment accessibilityEnvironment() const {
        const std::filesystem::path home = session_.directory() / "a11y";
        std::filesystem::create_directories(home);
        return {{"PATH", "/usr/bin:/bin"},
                {"HOME", home.string()},
                {"XDG_RUNTIME_DIR", home.string()},
                {"GSETTINGS_BACKEND", "memory"},
                {"DBUS_SESSION_BUS_ADDRESS", session_.address()}};
    }

    void startOrlet() {
        orlet_ = home_.start(*desktop_);
        ASSERT_TRUE(orlet_->waitForErr("first frame", 30s)) << orlet_->err();
    }

    // Moves the real pointer onto the notch and waits for the open notch's tab bar.
    void hover() {
        desktop_->movePointer(middle, 4);
        ASSERT_TRUE(waitFor("page tab", "Media")) << tree_ << orlet_->err();
    }

    // What a screen reader finds of the application now.
    std::vector<Accessible> accessibles() const {
        const ChildProcess::Result listed =
            ChildProcess::run({python, ORLET_ACCESSIBLE_TREE, "Orlet"}, accessibilityEnvironment());
        return listed.exitCode == 0 ? parseTree(listed.out) : std::vector<Accessible>{};
    }

    // Reads the tree until an object on screen passes `wanted`; the last tree read stays in
    // `tree_`.
    std::optional<Accessible> waitFor(const std::function<bool(const Accessible&)>& wanted,
                                      std::chrono::milliseconds timeout = 20s) {
        std::optional<Accessible> found;
        eventually(
            [&] {
                tree_ = accessibles();
                const auto match = std::find_if(tree_.begin(), tree_.end(), wanted);
                if (match != tree_.end()) {
                    found = *match;
                }
                return found.has_value();
            },
            timeout);
        return found;
    }

    // An object with `role` and a name matching `pattern`.
    std::optional<Accessible> waitFor(const std::string& role, const std::string& pattern,
                                      std::chrono::milliseconds timeout = 20s) {
        return waitFor(
            [&](const Accessible& a) { return a.role == role && matches(a.name, pattern); },
            timeout);
    }

    // A real click through the panel's input shape on the tab called `title`, once the notch
    // has grown into place (the tab is where it was a moment ago), until the tab says it is
    // selected.
    void selectTab(const std::string& title) {
        std::optional<Accessible> before;
        const auto tab = waitFor([&](const Accessible& a) {
            if (a.role != "page tab" || a.name != title) {
                return false;
            }
            const bool settled = before && before->extents == a.extents;
            before = a;
            return settled;
        });
        ASSERT_TRUE(tab) << tree_;
        desktop_->click(tab->centreX(), tab->centreY());
        ASSERT_TRUE(eventually([&] {
            const auto now = waitFor("page tab", title, 2s);
            return now && now->selected;
        })) << title
            << " never selected:\n"
            << tree_;
    }

    Image screenshot(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return desktop_->screenshot("/tmp/orlet-open-notch-" + test + "-" + name + ".png");
    }

    void startMpv(const ToneTags& tags) {
        writeTone(home_.path() / "tone.wav", 120, tags);
        mpv_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{
                "mpv", "--no-config", "--really-quiet", "--idle=no", "--vo=null", "--ao=null",
                std::string("--script=") + mprisPlugin, (home_.path() / "tone.wav").string()},
            Environment{{"PATH", "/usr/bin:/bin"},
                        {"HOME", home_.path().string()},
                        {"DBUS_SESSION_BUS_ADDRESS", session_.address()}});
        ASSERT_TRUE(eventually([&] { return playerStatus() == "Playing"; }, 20s)) << mpv_->err();
    }

    // What playerctl, the desktop's own MPRIS client, says mpv is doing.
    std::string playerStatus() const {
        const ChildProcess::Result status = ChildProcess::run(
            {"playerctl", "-p", "mpv", "status"},
            {{"PATH", "/usr/bin:/bin"}, {"DBUS_SESSION_BUS_ADDRESS", session_.address()}});
        std::string out = status.out;
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    }

    DBusDaemon session_;
    DBusDaemon system_;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<BackgroundProcess> accessibilityBus_;
    OrletHome home_{{{"DBUS_SESSION_BUS_ADDRESS", session_.address()},
                     {"DBUS_SYSTEM_BUS_ADDRESS", system_.address()},
                     {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                     {"GSETTINGS_BACKEND", "memory"},
                     {"QT_LOGGING_RULES", "com.brambleowl.orlet.*.debug=true"},
                     // Nothing reaches the network; a refused port answers at once.
                     {"ORLET_LYRICS_URL", "http://127.0.0.1:9/"},
                     {"ORLET_FORECAST_URL", "http://127.0.0.1:9/"},
                     {"ORLET_GEOCODING_URL", "http://127.0.0.1:9/"}}};
    std::unique_ptr<BackgroundProcess> orlet_;
    std::unique_ptr<BackgroundProcess> mpv_;
    std::vector<Accessible> tree_;
};

} // namespace orlet::test
