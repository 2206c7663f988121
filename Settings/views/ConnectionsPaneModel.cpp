/*
 * Keeps one ConnectorRow per connector in rows_, built by rowFor from the tool's files under home.
 * A row is rebuilt after each switch and on refresh. The activity centre's signals are forwarded
 * unchanged, and the app list is read from the centre on every call, not cached. setConnected and
 * refresh emit connectorsChanged so the pane redraws.
 */
#include "Settings/views/ConnectionsPaneModel.h"

#include "Activity/ActivityCenter.h"
#include "OrletKit/HelperLocation.h"

#include <QStringList>
#include <algorithm>
#include <exception>

namespace orlet {

namespace {

// Built from the data and size, so the view need not be null-terminated.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

ConnectionsPaneModel::ConnectionsPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    connect(&env_.center, &ActivityCenter::knownAppsChanged, this,
            &ConnectionsPaneModel::knownAppsChanged);
    connect(&env_.center, &ActivityCenter::isListeningChanged, this,
            &ConnectionsPaneModel::isListeningChanged);
    // Rows follow Connector::allCases() order, which the pane's widgets mirror.
    for (const Connector& connector : Connector::allCases()) {
        rows_.push_back(rowFor(connector));
    }
}

// A missing helper takes precedence over "not found". A tool that is connected but not installed
// gets no absence text. The note and failed fields stay at their defaults.
ConnectionsPaneModel::ConnectorRow ConnectionsPaneModel::rowFor(Connector connector) const {
    const Connector::Home home{env_.home};
    ConnectorRow row;
    row.connector = connector;
    row.title = text(connector.title());
    row.detail = text(connector.detail());
    row.installed = connector.isInstalled(home);
    row.connected = connector.isConnected(home);
    row.enabled = !env_.helperPath.empty();
    if (!row.enabled) {
        row.absence = QStringLiteral("The orlet tool isn't bundled in this build");
    } else if (!row.installed && !row.connected) {
        row.absence = QStringLiteral("Not found on this computer");
    }
    // For example, configPath ".claude/settings.json" gives "Changes ~/.claude/settings.json".
    row.changes = QStringLiteral("Changes ~/") + text(connector.configPath());
    return row;
}

ConnectionsPaneModel::ConnectorRow* ConnectionsPaneModel::find(Connector connector) {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [connector](const auto& row) {
        return row.connector == connector;
    });
    // nullptr when the connector has no row.
    return found == rows_.end() ? nullptr : &*found;
}

void ConnectionsPaneModel::setConnected(Connector connector, bool connected) {
    ConnectorRow* row = find(connector);
    // Disconnecting works without the helper; connecting needs it to point the hooks at.
    if (row == nullptr || (connected && env_.helperPath.empty())) {
        return;
    }
    const Connector::Home home{env_.home};
    std::optional<QString> failure;
    // Exceptions become the row's note instead of escaping through the Qt slot that called this.
    try {
        if (connected) {
            connector.connect(env_.helperPath, home);
        } else {
            connector.disconnect(home);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    *row = rowFor(connector);
    if (failure) {
        row->note = failure;
        row->failed = true;
    } else if (connected) {
        // The hooks outlive this build tree; say so before they break.
        QStringList notes;
        if (const auto after = connector.afterConnecting()) {
            notes << text(*after);
        }
        if (const auto warning = HelperLocation::warning(env_.helperPath)) {
            notes << text(*warning);
        }
        if (!notes.isEmpty()) {
            // Both notes, when present, go on separate lines under the row.
            row->note = notes.join(u'\n');
        }
    }
    // Emitted even when the row came out unchanged.
    emit connectorsChanged();
}

void ConnectionsPaneModel::refresh() {
    bool changed = false;
    for (ConnectorRow& row : rows_) {
        ConnectorRow fresh = rowFor(row.connector);
        // What the last switch said stays while the file still agrees with it.
        if (fresh.connected == row.connected) {
            fresh.note = row.note;
            fresh.failed = row.failed;
        }
        // The whole row is compared, so only a real difference triggers a redraw.
        if (fresh != row) {
            row = std::move(fresh);
            changed = true;
        }
    }
    if (changed) {
        emit connectorsChanged();
    }
}

std::vector<ConnectionsPaneModel::AppRow> ConnectionsPaneModel::knownApps() const {
    std::vector<AppRow> rows;
    for (const ActivityCenter::KnownApp& app : env_.center.knownApps()) {
        // The icon is looked up only for apps with a bundle path; the rest get none and show the
        // terminal symbol.
        rows.push_back({app.id, QString::fromStdString(app.name), app.allowed,
                        app.bundlePath ? env_.center.icon(app.id) : std::nullopt});
    }
    return rows;
}

void ConnectionsPaneModel::setAllowed(const std::string& appID, bool allowed) {
    env_.center.setAllowed(appID, allowed);
}

void ConnectionsPaneModel::forget(const std::string& appID) {
    env_.center.forget(appID);
}

bool ConnectionsPaneModel::isListening() const {
    return env_.center.isListening();
}

QString ConnectionsPaneModel::connectorsFooter() {
    return QStringLiteral(
        "Orlet adds one hook to the tool's own settings file and keeps everything else in it. The "
        "first time, it saves a copy next to it (.orlet-backup). For anything else: orlet run -- "
        "<command>.");
}

QString ConnectionsPaneModel::noAppsText() {
    return QStringLiteral("No apps have connected yet. The first time one does, Orlet asks you.");
}

QString ConnectionsPaneModel::forgetHelp() {
    return QStringLiteral("Forget (Orlet asks again next time)");
}

QString ConnectionsPaneModel::apiFooter() {
    return QStringLiteral(
        "Protocol, examples and Claude Code hooks: docs/INTEGRATION.md in the Orlet repo.");
}

} // namespace orlet
