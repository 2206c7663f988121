#pragma once

#include "Weather/LocationSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orlet {

// GNOME's location panel (`gnome-control-center location`), or a KDE System Settings module for
// location where one is installed. Found once, when built.
class DesktopLocationSettings : public LocationSettings {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    struct Environment {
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
