#pragma once

#include "Weather/LocationSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orlet {

// GNOME's location panel (`gnome-control-center location`) under GNOME, or a System Settings
// module for location under Plasma where one is installed. Found once, when built: each
// program refuses to run, or shows another desktop's settings, outside its own session.
class DesktopLocationSettings : public LocationSettings {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    struct Environment {
        // The session's desktops, as XDG_CURRENT_DESKTOP lists them ("GNOME", "KDE").
        std::function<QStringList()> currentDesktops;
        // The absolute path of a program on PATH, or empty.
        std::function<QString(const QString& name)> findExecutable;
        // The installed System Settings modules, as file base names ("kcm_location").
        std::function<QStringList()> kdeModules;
        // Starts a program without waiting for it; false when it could not start.
        std::function<bool(const Command&)> launch;
    };

    // The real PATH, Qt's plugin folders and QProcess.
    static Environment systemEnvironment();

    explicit DesktopLocationSettings(Environment environment);

    bool isAvailable() const override { return command_.has_value(); }
    void open() override;
    const std::optional<Command>& command() const { return command_; }

private:
    Environment env_;
    std::optional<Command> command_;
};

} // namespace orlet
