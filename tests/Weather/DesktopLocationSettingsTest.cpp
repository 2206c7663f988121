/*
 * Table test for DesktopLocationSettings, which picks at most one command to open the desktop's
 * location page. It decides from the desktop names, a PATH lookup and the installed System
 * Settings modules, and open() must launch exactly that command or nothing. The environment is
 * four injected callbacks, so no real process starts. A launcher that reports failure must leave
 * one log line.
 */
#include "Weather/DesktopLocationSettings.h"

#include "QtTestSupport.h"
#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using Command = DesktopLocationSettings::Command;

struct DesktopCase {
    const char* sentence;
    QStringList desktops; ///< XDG_CURRENT_DESKTOP
    QStringList programs; ///< on PATH
    QStringList modules;  ///< installed System Settings modules
    std::optional<Command> command;
};

// Builds the four callbacks in order: desktop names, program lookup, installed modules and
// launcher. The launcher records each command in launched and reports success.
DesktopLocationSettings::Environment environment(const DesktopCase& c,
                                                 std::vector<Command>* launched) {
    return {
        [desktops = c.desktops] { return desktops; },
        [programs = c.programs](const QString& name) {
            // A program absent from the row's list yields an empty QString; one that is present
            // resolves under /usr/bin/.
            return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        },
        [modules = c.modules] { return modules; },
        [launched](const Command& command) {
            launched->push_back(command);
            return true;
        },
    };
}

class LocationPage : public testing::TestWithParam<DesktopCase> {};

// isAvailable must agree with whether a command was found, and open must launch that one command
// once or launch nothing.
TEST_P(LocationPage, IsFoundOnlyWhereTheDesktopHasOne) {
    std::vector<Command> launched;
    DesktopLocationSettings settings(environment(GetParam(), &launched));
    EXPECT_EQ(settings.command(), GetParam().command);
    EXPECT_EQ(settings.isAvailable(), GetParam().command.has_value());
    settings.open();
    if (GetParam().command) {
        EXPECT_EQ(launched, std::vector<Command>{*GetParam().command});
    } else {
        EXPECT_TRUE(launched.empty());
    }
}

// The GNOME row lists "ubuntu" before "GNOME", so any entry of the desktop list may match. Plasma
// passes the installed module it chose as the argument. GNOME's program is found on PATH yet not
// offered on XFCE.
INSTANTIATE_TEST_SUITE_P(
    Table, LocationPage,
    testing::Values(DesktopCase{"GNOME opens its location panel",
                                {"ubuntu", "GNOME"},
                                {"gnome-control-center", "systemsettings"},
                                {"kcm_location"},
                                Command{"/usr/bin/gnome-control-center", {"location"}}},
                    DesktopCase{"Plasma opens a location module when one is installed",
                                {"KDE"},
                                {"gnome-control-center", "systemsettings"},
                                {"kcm_access", "kcm_geolocation"},
                                Command{"/usr/bin/systemsettings", {"kcm_geolocation"}}},
                    DesktopCase{"Plasma without a location module has none",
                                {"KDE"},
                                {"systemsettings"},
                                {"kcm_access"},
                                std::nullopt},
                    DesktopCase{"GNOME's settings are not offered on another desktop",
                                {"XFCE"},
                                {"gnome-control-center", "systemsettings"},
                                {"kcm_location"},
                                std::nullopt},
                    DesktopCase{"GNOME without its settings program has none",
                                {"GNOME"},
                                {"systemsettings"},
                                {"kcm_location"},
                                std::nullopt}),
    test::SentenceName());

// The lookup resolves every name under /opt/ and the launcher always fails, so the single log line
// must carry the resolved path.
TEST(LocationPage, AProgramThatDoesNotStartIsLogged) {
    test::LogCapture log;
    DesktopLocationSettings settings({
        [] { return QStringList{QStringLiteral("GNOME")}; },
        [](const QString& name) { return QStringLiteral("/opt/") + name; },
        [] { return QStringList(); },
        [](const Command&) { return false; },
    });
    settings.open();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front().message,
              "Cannot open the location settings: /opt/gnome-control-center did not start");
}

} // namespace
} // namespace orlet
