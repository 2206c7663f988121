#pragma once

#include "Activity/ActiveActivities.h"
#include "Activity/ActivityItem.h"
#include "Activity/ActivityListModel.h"
#include "Activity/ActivityTransport.h"
#include "Activity/ApprovalPrompt.h"
#include "Activity/FeaturedActivity.h"
#include "Activity/PendingMessages.h"
#include "Platform/TransientActivity.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace orlet {

class DefaultsStore;

// Turns protocol messages from local programs into activities: asks the user once per
// application, keeps the running and the recently finished activities, expires stale ones and
// announces notifications and results as pop-ups.
class ActivityCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One center, made by the application")
    // clang-format off
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged) ///< the socket accepts clients; false until started
    Q_PROPERTY(orlet::ActivityListModel* active READ activeModel CONSTANT) ///< running and waiting activities, in start order
    Q_PROPERTY(orlet::ActivityListModel* recent READ recentModel CONSTANT) ///< finished activities, newest first, at most 6
    Q_PROPERTY(orlet::FeaturedActivity featured READ featuredActivity NOTIFY featuredChanged) ///< what the agent wings show; not present while nothing is active
    // clang-format on

public:
    // An application the user has answered for; kept under "activity.apps".
    struct KnownApp {
        std::string id;
        std::string name;
        bool allowed = false;
        std::optional<std::string> bundlePath;
        bool operator==(const KnownApp&) const = default;
    };

    struct Environment {
        Clock& clock;
        DefaultsStore& defaults;
        ApprovalPrompt& prompt;
        std::function<void(const TransientActivity&)> showTransient;
        std::function<std::unique_ptr<ActivityTransport>(const std::string& path,
                                                         ActivityTransport::Events events)>
            makeServer;
        std::string socketPath;
        // The icon name of an application's desktop entry; empty: no icons.
        std::function<std::optional<QString>(const std::string& desktopEntryPath)> iconOf;
    };

    static constexpr std::size_t recentLimit = 6;
    // Active activities per application; a start beyond it stops the stalest one.
    static constexpr std::size_t activeLimit = 64;
    // What waits for the user's answer, per application and in all.
    static constexpr std::size_t pendingBytesPerApp = 2 * 1024 * 1024;
    static constexpr std::size_t pendingBytesInAll = 16 * 1024 * 1024;
    static constexpr std::chrono::seconds expiryInterval{30};
    static constexpr double defaultTTL = 1800;

    explicit ActivityCenter(Environment environment, QObject* parent = nullptr);
    ~ActivityCenter() override;

    void start();
    void stop();

    // From the server, on the main thread.
    void connected(int fd, const ClientIdentity& identity);
    void received(int fd, const std::string& line);
    void disconnected(int fd);

    // One message of an allowed client.
    void apply(const ActivityMessage& message, int fd, const ClientIdentity& identity);

    // The waiting item, else the most recently updated one.
    std::optional<ActivityItem> featured() const;
    std::optional<QString> icon(const std::string& appID) const;
    void dismissRecent(const ActivityItem& item);
    // A finished row's dismiss button, by the id it shows; other ids do nothing.
    Q_INVOKABLE void dismiss(const QString& id);
    // An action button of active row `id` was clicked: tells the connection the activity is bound
    // to; nothing for an unbound or unknown activity, or without a server.
    Q_INVOKABLE void act(const QString& id, const QString& actionID);
    void setAllowed(const std::string& appID, bool allowed);
    void forget(const std::string& appID);

    static std::string shortDuration(std::int64_t seconds);

    const std::deque<ActivityItem>& active() const { return active_.items(); }
    const std::vector<ActivityItem>& recent() const { return recent_; }
    const std::vector<KnownApp>& knownApps() const { return knownApps_; }
    bool isListening() const { return isListening_; }
    ActivityListModel* activeModel() const { return activeModel_; }
    ActivityListModel* recentModel() const { return recentModel_; }
    const FeaturedActivity& featuredActivity() const { return featured_; }

    // Called after every change of the active list; true when an item wants the user.
    std::function<void(bool attention)> onChange;

signals:
    void activeChanged();
    void recentChanged();
    void knownAppsChanged();
    void isListeningChanged();
    void featuredChanged();

private:
    struct Connection {
        ClientIdentity identity;
        bool persistent = false;
        std::uint64_t serial = 0; ///< never the same for two connections
    };

    void send(const ActivityMessage& message, int fd);
    void sendError(const std::string& text, int fd);
    void askApproval(const ClientIdentity& identity);
    void answered(const ClientIdentity& identity, bool allowed);
    void changed(bool attention);
    void scheduleExpiry();
    void expire();
    void announceEnd(const ActivityItem& item);
    void rememberIcon(const ClientIdentity& identity);
    void addActive(ActivityItem item);
    ActivityItem takeActive(std::size_t position);
    void replaceActive(std::size_t position, ActivityItem item);
    void stopStalest(const std::string& appID, Clock::TimePoint now);
    void addRecent(ActivityItem item);
    bool removeActive(const std::function<bool(const ActivityItem&)>& matches);
    void activeEdited();
    void loadKnownApps();
    void saveKnownApps();

    Environment env_;
    ActiveActivities active_;
    std::vector<ActivityItem> recent_;
    std::vector<KnownApp> knownApps_;
    bool isListening_ = false;
    std::unique_ptr<ActivityTransport> server_;
    std::map<int, Connection> connections_;
    std::uint64_t connectionSerial_ = 0;
    std::map<std::string, PendingMessages> pending_;
    std::size_t pendingBytes_ = 0; // of every application in pending_
    std::set<std::string> askingApproval_;
    std::map<std::string, QString> icons_;
    // Children mirroring active_ and recent_, row for row.
    ActivityListModel* const activeModel_;
    ActivityListModel* const recentModel_;
    FeaturedActivity featured_;
    DelayedJob expiry_;
    Clock::TimePoint expiryDue_;
};

} // namespace orlet
