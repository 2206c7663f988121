#pragma once

#include "OrletKit/Connector.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orlet {

class ActivityCenter;

// What the Connections pane shows and does: one row per tool Orlet can hook into, the
// applications that asked to show activities, and where the local API listens.
class ConnectionsPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged) ///< the socket accepts clients
    Q_PROPERTY(QString socketPath READ socketPath CONSTANT) ///< where programs connect
    Q_PROPERTY(QString helperPath READ helperPath CONSTANT) ///< the orlet tool's absolute path; "" when not found
    // clang-format on

public:
    struct Environment {
        ActivityCenter& center;
        std::filesystem::path home;
        // The orlet helper's absolute path; empty when this build has none.
        std::string helperPath;
        std::string socketPath;
    };

    struct ConnectorRow {
        Connector connector = Connector::Tool::claude;
        QString title;
        QString detail;
        bool installed = false;
        bool connected = false;
        // The switch works only with the helper to point the hooks at.
        bool enabled = true;
        // "Not found on this computer", "The orlet tool isn't bundled in this build"; "" for none.
        QString absence;
        QString changes; ///< "Changes ~/.claude/settings.json"
        // After connecting: the follow-up note, or the failure's text.
        std::optional<QString> note;
        bool failed = false;
        bool operator==(const ConnectorRow&) const = default;
    };

    struct AppRow {
        std::string id;
        QString name;
        bool allowed = false;
        // The desktop entry's icon name; none for command-line clients.
        std::optional<QString> icon;
        bool operator==(const AppRow&) const = default;
    };

    explicit ConnectionsPaneModel(Environment environment, QObject* parent = nullptr);

    const std::vector<ConnectorRow>& connectors() const { return rows_; }
    // Connects or disconnects; a failure leaves the switch off and says why under the row.
    void setConnected(Connector connector, bool connected);
    // Reads every tool's file again: another program may have changed it.
    void refresh();

    std::vector<AppRow> knownApps() const;
    void setAllowed(const std::string& appID, bool allowed);
    void forget(const std::string& appID);

    bool isListening() const;
    QString socketPath() const { return QString::fromStdString(env_.socketPath); }
    QString helperPath() const { return QString::fromStdString(env_.helperPath); }

    static QString connectorsFooter();
    static QString noAppsText();
    static QString forgetHelp();
    static QString apiFooter();

signals:
    void connectorsChanged();
    void knownAppsChanged();
    void isListeningChanged();

private:
    ConnectorRow rowFor(Connector connector) const;
    ConnectorRow* find(Connector connector);

    Environment env_;
    std::vector<ConnectorRow> rows_;
};

} // namespace orlet
