/*
 * Picks, when built, the command that opens the desktop's location settings, and launches it on
 * open(). All outside effects go through the injected Environment; systemEnvironment() supplies
 * the real ones: the XDG_CURRENT_DESKTOP list, a PATH lookup, a scan of Plasma module files and a
 * detached QProcess.
 */
#include "Weather/DesktopLocationSettings.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orlet {

DesktopLocationSettings::Environment DesktopLocationSettings::systemEnvironment() {
    return {
        [] {
            return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        },
        [](const QString& name) { return QStandardPaths::findExecutable(name); },
        [] {
            QStringList modules;
            // Plasma keeps its modules among the Qt plugins of either major version.
            const QString qt6 = QLibraryInfo::path(QLibraryInfo::PluginsPath);
            QString qt5 = qt6;
            // The Qt 5 folder is taken by swapping "qt6" for "qt5" in the Qt 6 path; when the path
            // holds no "qt6", both roots are the same folder and each module is listed twice.
            qt5.replace(QLatin1String("qt6"), QLatin1String("qt5"));
            for (const QString& root : {qt6, qt5}) {
                const QDir dir(root + QStringLiteral("/plasma/kcms/systemsettings"));
                const QStringList files = dir.entryList({QStringLiteral("kcm_*.so")}, QDir::Files);
                for (const QString& file : files) {
                    // completeBaseName drops only the last suffix, so "kcm_location.so" gives
                    // "kcm_location".
                    modules.append(QFileInfo(file).completeBaseName());
                }
            }
            return modules;
        },
        [](const Command& command) {
            return QProcess::startDetached(command.program, command.arguments);
        },
    };
}

DesktopLocationSettings::DesktopLocationSettings(Environment environment)
    : env_(std::move(environment)) {
    const QStringList desktops = env_.currentDesktops();
    const auto runs = [&desktops](const QString& name) {
        return desktops.contains(name, Qt::CaseInsensitive);
    };
    // GNOME or Unity settles the choice even when KDE is also listed, and without
    // gnome-control-center on PATH nothing is chosen.
    if (runs(QStringLiteral("GNOME")) || runs(QStringLiteral("Unity"))) {
        if (const QString gnome = env_.findExecutable(QStringLiteral("gnome-control-center"));
            !gnome.isEmpty()) {
            command_ = Command{gnome, {QStringLiteral("location")}};
        }
        return;
    }
    const QString plasma = runs(QStringLiteral("KDE"))
                               ? env_.findExecutable(QStringLiteral("systemsettings"))
                               : QString();
    if (plasma.isEmpty()) {
        return;
    }
    // The first module whose name contains "location", in any case, wins; with none, the settings
    // stay unavailable.
    for (const QString& module : env_.kdeModules()) {
        if (module.contains(QLatin1String("location"), Qt::CaseInsensitive)) {
            command_ = Command{plasma, {module}};
            return;
        }
    }
}

void DesktopLocationSettings::open() {
    if (!command_) {
        return;
    }
    if (!env_.launch(*command_)) {
        qCWarning(logApp()).noquote()
            << "Cannot open the location settings: " + command_->program + " did not start";
    }
}

} // namespace orlet
