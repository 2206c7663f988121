/*
 * Receives connect, line and disconnect events from the transport and lets a client's messages
 * through only once the user has answered for its application. Known apps are applied or denied at
 * once; the others are queued under a byte budget while a single prompt is shown, and the answer
 * replays the queue. apply turns protocol messages into changes of the active list and moves ended
 * activities to a short recent list. Each change updates active_ or recent_ and the matching model
 * row for row, then activeEdited refreshes the featured item; a timer removes unbound activities
 * idle past their ttl, and answers persist as JSON.
 */
#include "Activity/ActivityCenter.h"

#include "OrletKit/ShellHook.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace orlet {
namespace {

// The known apps are stored under this key as one compact JSON array of objects with id, name,
// allowed and an optional bundlePath.
const QString knownAppsKey = QStringLiteral("activity.apps");

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

ActivityMessage reply(const char* type) {
    return ActivityMessage(type);
}

} // namespace

// Both models resolve icons through icons_, which only rememberIcon fills. Known apps load here,
// before start, so earlier answers apply to the very first message.
ActivityCenter::ActivityCenter(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      activeModel_(new ActivityListModel(
          [this](const std::string& appID) { return icon(appID).value_or(QString()); }, this)),
      recentModel_(new ActivityListModel(
          [this](const std::string& appID) { return icon(appID).value_or(QString()); }, this)) {
    loadKnownApps();
}

ActivityCenter::~ActivityCenter() {
    stop();
}

// Lifecycle --------------------------------------------------------------------------------------

void ActivityCenter::start() {
    // Calling start again while a server runs does nothing.
    if (server_) {
        return;
    }
    ActivityTransport::Events events{
        [this](int fd, ClientIdentity identity) { connected(fd, identity); },
        [this](int fd, std::string line) { received(fd, line); },
        [this](int fd) { disconnected(fd); },
    };
    // server_ is set only after start() returns; if making or starting the server throws, server_
    // stays empty and isListening_ stays false, so a later start tries again.
    try {
        std::unique_ptr<ActivityTransport> server =
            env_.makeServer(env_.socketPath, std::move(events));
        server->start();
        server_ = std::move(server);
    } catch (const std::exception& error) {
        qCCritical(logApp()).noquote() << "API failed to start: " + QString::fromUtf8(error.what());
        return;
    }
    isListening_ = true;
    emit isListeningChanged();
    qCInfo(logApp()).noquote() << "API listening on " + qt(env_.socketPath);
}

void ActivityCenter::stop() {
    if (!server_) {
        return;
    }
    server_->stop();
    server_.reset();
    isListening_ = false;
    emit isListeningChanged();
}

void ActivityCenter::send(const ActivityMessage& message, int fd) {
    // Replies to a connection that is gone (or never was) have nowhere to go.
    if (server_ && fd >= 0) {
        server_->send(message, fd);
    }
}

void ActivityCenter::sendError(const std::string& text, int fd) {
    ActivityMessage error = reply("error");
    error.message = text;
    send(error, fd);
}

// Server events ---------------------------------------------------------------------------------

void ActivityCenter::connected(int fd, const ClientIdentity& identity) {
    // The serial is pre-incremented, so the first connection gets 1 and a descriptor number reused
    // by the system gets a fresh serial; any entry for that number is overwritten.
    connections_[fd] = Connection{identity, false, ++connectionSerial_};
}

void ActivityCenter::received(int fd, const std::string& line) {
    const auto connection = connections_.find(fd);
    // Lines from a descriptor not, or no longer, in connections_ are dropped.
    if (connection == connections_.end()) {
        return;
    }
    const std::optional<ActivityMessage> message = ActivityMessage::decode(line);
    if (!message) {
        sendError("invalid JSON message", fd);
        return;
    }
    const ClientIdentity identity = connection->second.identity;
    const auto known = std::find_if(knownApps_.begin(), knownApps_.end(),
                                    [&](const KnownApp& app) { return app.id == identity.id; });
    // An app the user has answered for is settled here and never queued: allowed ones are applied,
    // refused ones get a denied message naming the setting.
    if (known != knownApps_.end()) {
        if (known->allowed) {
            apply(*message, fd, identity);
        } else {
            ActivityMessage denied = reply("denied");
            denied.message =
                identity.name + " is not allowed in Orlet's Settings \u2192 Connections";
            send(denied, fd);
        }
        return;
    }
    qCDebug(logApp()).noquote() << "Message from" << qt(identity.id)
                                << "waits for the user's answer";
    PendingMessages& queued = pending_[identity.id];
    // others is what every other application has queued. The cap is the per-app 2 MiB, lowered to
    // what is left of the 16 MiB total: with 15 MiB from others the cap is 1 MiB, and with 16 MiB
    // or more it is 0, the conditional keeping the unsigned subtraction from wrapping.
    // pendingBytes_ is then rebuilt from others and this queue's new size.
    const std::size_t others = pendingBytes_ - queued.bytes();
    const bool overflowed = queued.overflowed();
    queued.add(
        {fd, connection->second.serial}, *message,
        std::min(pendingBytesPerApp, pendingBytesInAll > others ? pendingBytesInAll - others : 0));
    pendingBytes_ = others + queued.bytes();
    // The warning logs only when the queue turns overflowed, not again for each message after.
    if (queued.overflowed() && !overflowed) {
        qCWarning(logApp()).noquote() << "Too much from" << qt(identity.id)
                                      << "while the user is asked; the oldest is dropped";
    }
    // Only hello is answered now; every other queued message gets its reply when the user answers.
    if (message->type == "hello") {
        send(reply("pending"), fd);
    }
    // Called for every queued message; askApproval asks only once while a question for the app is
    // open.
    askApproval(identity);
}

void ActivityCenter::disconnected(int fd) {
    // Queued messages stay; their connection's serial keeps them from answering, or binding
    // activities to, a later client with the same number.
    if (connections_.erase(fd) == 0) {
        return;
    }
    // Activities bound to the closed descriptor go with it; onChange hears only when some did.
    if (removeActive([fd](const ActivityItem& item) { return item.connection == fd; })) {
        if (onChange) {
            onChange(false);
        }
    }
}

// Approval ---------------------------------------------------------------------------------------

void ActivityCenter::askApproval(const ClientIdentity& identity) {
    // insert fails while this app is already being asked, so a burst of messages yields one
    // prompt.
    if (!askingApproval_.insert(identity.id).second) {
        return;
    }
    // Never inside the message handler: the question starts from the event loop.
    env_.clock
        .schedule(Clock::Duration::zero(),
                  [center = QPointer<ActivityCenter>(this), identity] {
                      // The QPointer turns null if the center is destroyed before the job runs or
                      // before the user answers; both callbacks then do nothing.
                      if (!center) {
                          return;
                      }
                      const QString name = qt(identity.name);
                      ApprovalPrompt::Request request{
                          QStringLiteral("Allow \u201c") + name +
                              QStringLiteral("\u201d to show activities in the notch?"),
                          name + QStringLiteral(" wants to show its progress (for example a "
                                                "working agent) in Orlet. You can change this "
                                                "any time in Settings \u2192 Connections."),
                          QStringLiteral("Allow"),
                          QStringLiteral("Don't Allow"),
                          identity.bundlePath ? std::optional<QString>(qt(*identity.bundlePath))
                                              : std::nullopt,
                      };
                      center->env_.prompt.ask(request, [center, identity](bool allowed) {
                          if (center) {
                              center->answered(identity, allowed);
                          }
                      });
                  })
        .detach();
}

void ActivityCenter::answered(const ClientIdentity& identity, bool allowed) {
    // A new answer replaces any earlier entry for the app, moving it to the end, and is saved
    // before the queue is replayed.
    std::erase_if(knownApps_, [&](const KnownApp& app) { return app.id == identity.id; });
    knownApps_.push_back(KnownApp{identity.id, identity.name, allowed, identity.bundlePath});
    saveKnownApps();
    emit knownAppsChanged();

    // The app is known now, so later messages take the known path in received and no longer reach
    // askApproval.
    askingApproval_.erase(identity.id);
    std::vector<PendingMessages::Entry> queued;
    if (const auto found = pending_.find(identity.id); found != pending_.end()) {
        // The queue's bytes leave the total as it is taken, keeping pendingBytes_ the sum of what
        // remains queued.
        pendingBytes_ -= found->second.bytes();
        queued = found->second.take();
        pending_.erase(found);
    }
    for (const PendingMessages::Entry& entry : queued) {
        const auto connection = connections_.find(entry.sender.fd);
        // The descriptor may have closed and been reused since: only a matching serial counts as
        // the same connection. Otherwise fd is -1, so send drops the reply and apply finds no
        // connection, leaving started activities unbound and subject to expiry.
        const bool open =
            connection != connections_.end() && connection->second.serial == entry.sender.serial;
        const int fd = open ? entry.sender.fd : -1;
        if (allowed) {
            apply(entry.message, fd, identity);
        } else {
            send(reply("denied"), fd);
        }
    }
}

// Messages ---------------------------------------------------------------------------------------

void ActivityCenter::apply(const ActivityMessage& message, int fd, const ClientIdentity& identity) {
    const Clock::TimePoint now = env_.clock.now();
    const std::string& type = message.type;
    // Progress is held between 0 and 1: 1.4 becomes 1.0 and -0.2 becomes 0.0; an absent value
    // stays absent.
    const auto clamped = [](std::optional<double> value) {
        return value ? std::optional<double>(std::clamp(*value, 0.0, 1.0)) : std::nullopt;
    };

    if (type == "hello") {
        // persistent is optional; only an explicit true marks the connection, and only activities
        // started on it afterwards are bound to it.
        if (message.persistent == true) {
            if (const auto connection = connections_.find(fd); connection != connections_.end()) {
                connection->second.persistent = true;
                if (server_) {
                    server_->keepOpen(fd);
                }
            }
        }
        send(reply("welcome"), fd);
    } else if (type == "ping") {
        send(reply("pong"), fd);
    } else if (type == "activity.start") {
        if (!message.id) {
            sendError("activity.start needs an id", fd);
            return;
        }
        ActivityItem item;
        item.appID = identity.id;
        item.appName = identity.name;
        item.activityID = *message.id;
        // Absent fields take defaults: kind progress, the app's name as title, the running state,
        // no actions and defaultTTL, 1800 seconds, as ttl.
        item.kind = message.kind.value_or("progress");
        item.title = message.title.value_or(identity.name);
        item.subtitle = message.subtitle;
        item.step = message.step;
        item.progress = clamped(message.progress);
        item.state = message.state.value_or(ActivityState::running);
        item.actions = message.actions.value_or(std::vector<ActivityAction>{});
        item.startedAt = now;
        item.updatedAt = now;
        const auto connection = connections_.find(fd);
        // Only a persistent connection binds the activity; unbound ones are the ones expiry can
        // remove.
        if (connection != connections_.end() && connection->second.persistent) {
            item.connection = fd;
        }
        item.ttl = message.ttl.value_or(defaultTTL);
        rememberIcon(identity);
        // Views see a restarted row go and come back at the end; the featured item is settled
        // once the new one is in.
        if (const auto restarted = active_.find(item.appID, item.activityID)) {
            takeActive(*restarted);
        } else if (active_.count(item.appID) >= activeLimit) {
            stopStalest(item.appID, now);
        }
        // Read before the move below, since item is moved into the list.
        const bool attention = item.state == ActivityState::waiting;
        qCDebug(logApp()).noquote() << "Activity" << qt(item.id()) << "started";
        addActive(std::move(item));
        activeEdited();
        changed(attention);
    } else if (type == "activity.update") {
        if (!message.id) {
            return;
        }
        // Updates for an id that is not active are ignored without an error.
        const std::optional<std::size_t> position = active_.find(identity.id, *message.id);
        if (!position) {
            return;
        }
        const ActivityItem& stored = active_.items()[*position];
        // Changes go to a copy so the stored item keeps its old keys until replaceActive unindexes
        // them.
        ActivityItem copy = stored;
        const ActivityState oldState = copy.state;
        if (message.title) {
            copy.title = *message.title;
        }
        if (message.subtitle) {
            copy.subtitle = message.subtitle;
        }
        if (message.step) {
            copy.step = message.step;
        }
        if (message.progress) {
            copy.progress = clamped(message.progress);
        }
        if (message.state) {
            // Leaving the waiting state without a new step drops the step that went with waiting.
            if (oldState == ActivityState::waiting && *message.state != ActivityState::waiting &&
                !message.step) {
                copy.step.reset();
            }
            copy.state = *message.state;
        }
        if (message.actions) {
            copy.actions = *message.actions;
        }
        if (message.ttl) {
            copy.ttl = *message.ttl;
        }
        copy.updatedAt = now;
        if (copy != stored) {
            // Attention only on entering waiting, so further updates of an item already waiting
            // show no new pop-up.
            const bool attention =
                copy.state == ActivityState::waiting && oldState != ActivityState::waiting;
            replaceActive(*position, std::move(copy));
            activeEdited();
            changed(attention);
        }
    } else if (type == "activity.end") {
        if (!message.id) {
            return;
        }
        const std::optional<std::size_t> position = active_.find(identity.id, *message.id);
        if (!position) {
            return;
        }
        // The result defaults to done; the step is cleared and the item goes to the front of
        // recent.
        ActivityItem item = takeActive(*position);
        item.state = message.result.value_or(ActivityState::done);
        item.endedAt = now;
        item.message = message.message;
        item.step.reset();
        qCDebug(logApp()).noquote() << "Activity" << qt(item.id()) << "ended as"
                                    << QString::fromLatin1(rawValue(item.state).data());
        addRecent(item);
        activeEdited();
        if (onChange) {
            onChange(false);
        }
        // Ending may remove the last unbound activity, in which case scheduleExpiry cancels the
        // timer.
        scheduleExpiry();
        // quiet is optional; only an explicit true suppresses the pop-up.
        if (message.quiet != true) {
            announceEnd(item);
        }
    } else if (type == "notify") {
        if (!message.message || message.message->empty()) {
            sendError("notify needs a message", fd);
            return;
        }
        rememberIcon(identity);
        // success maps to success, warning to attention and critical to failure; anything else,
        // including no severity, is info with a bell. A notification touches neither list.
        const std::string severity = message.severity.value_or("");
        TransientActivity::Tone tone = TransientActivity::Tone::info;
        QString symbol = QStringLiteral("bell.fill");
        if (severity == "success") {
            tone = TransientActivity::Tone::success;
            symbol = QStringLiteral("checkmark.circle.fill");
        } else if (severity == "warning") {
            tone = TransientActivity::Tone::attention;
            symbol = QStringLiteral("exclamationmark.bubble.fill");
        } else if (severity == "critical") {
            tone = TransientActivity::Tone::failure;
            symbol = QStringLiteral("xmark.octagon.fill");
        }
        if (env_.showTransient) {
            env_.showTransient(
                TransientActivity::app(qt(identity.id), symbol, qt(*message.message), tone));
        }
    } else {
        sendError("unknown message type " + type, fd);
    }
}

void ActivityCenter::changed(bool attention) {
    if (attention) {
        // The pop-up is for the featured item, the first waiting one in start order, which may
        // belong to another application than the item that just changed.
        const std::optional<ActivityItem> item = featured();
        if (item && item->state == ActivityState::waiting && env_.showTransient) {
            env_.showTransient(TransientActivity::app(
                qt(item->appID), QStringLiteral("exclamationmark.bubble.fill"),
                QStringLiteral("Needs you"), TransientActivity::Tone::attention));
        }
    }
    if (onChange) {
        onChange(attention);
    }
    scheduleExpiry();
}

void ActivityCenter::announceEnd(const ActivityItem& item) {
    if (!env_.showTransient) {
        return;
    }
    QString text;
    QString symbol;
    TransientActivity::Tone tone = TransientActivity::Tone::success;
    // Cancelled and failed show the message or a fallback; any other state counts as success and
    // adds the elapsed time truncated to whole seconds, so a start at 0 s and an end at 65.7 s
    // gives 65.
    if (item.state == ActivityState::cancelled) {
        text = qt(item.message.value_or("Stopped"));
        tone = TransientActivity::Tone::info;
        symbol = QStringLiteral("bell.fill");
    } else if (item.state == ActivityState::failed) {
        text = qt(item.message.value_or("Failed"));
        tone = TransientActivity::Tone::failure;
        symbol = QStringLiteral("xmark.octagon.fill");
    } else {
        const Clock::TimePoint end = item.endedAt.value_or(env_.clock.now());
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(end - item.startedAt).count();
        text = qt(item.message.value_or("Done") + " \u00b7 " + shortDuration(elapsed));
        symbol = QStringLiteral("checkmark.circle.fill");
    }
    env_.showTransient(TransientActivity::app(qt(item.appID), symbol, text, tone));
}

// Expiry -----------------------------------------------------------------------------------------

// The pass comes an interval after the last change. A change only moves the due time; the
// waiting job catches up when it wakes, so a stream of changes costs no timer each.
void ActivityCenter::scheduleExpiry() {
    // With no unbound activity nothing can expire, so the timer stops.
    if (!active_.anyUnbound()) {
        expiry_.cancel();
        return;
    }
    expiryDue_ = env_.clock.now() + expiryInterval;
    if (!expiry_.isPending()) {
        expiry_ = env_.clock.schedule(expiryInterval, [this] { expire(); });
    }
}

void ActivityCenter::expire() {
    const Clock::TimePoint now = env_.clock.now();
    // With changes at 0 s and 20 s, the job set at 0 s wakes at 30 s, finds the due time at 50 s
    // and sleeps 20 s more.
    if (now < expiryDue_) {
        expiry_ = env_.clock.schedule(expiryDue_ - now, [this] { expire(); });
        return;
    }
    const bool removed = removeActive([now](const ActivityItem& item) {
        const double idle = std::chrono::duration<double>(now - item.updatedAt).count();
        // Only unbound activities expire, and only when idle longer than their ttl in seconds.
        return !item.connection && idle > item.ttl;
    });
    if (removed && onChange) {
        onChange(false);
    }
    // The next pass is set 30 s from now, or cancelled if nothing unbound remains.
    scheduleExpiry();
}

void ActivityCenter::addActive(ActivityItem item) {
    // append returns the last position, so the model row is inserted at the same index and the two
    // stay aligned.
    const std::size_t position = active_.append(std::move(item));
    activeModel_->insertItem(static_cast<int>(position), active_.items()[position]);
}

ActivityItem ActivityCenter::takeActive(std::size_t position) {
    // Model row and list entry go at the same position, keeping the row-for-row mirror.
    activeModel_->removeItem(static_cast<int>(position));
    return active_.remove(position);
}

void ActivityCenter::replaceActive(std::size_t position, ActivityItem item) {
    // active_ gets a copy so the model can take the moved original.
    active_.replace(position, item);
    activeModel_->replaceItem(static_cast<int>(position), std::move(item));
}

// One application with too many: its stalest activity ends quietly as stopped, so a flood of
// starts leaves a bounded list and no flood of pop-ups.
void ActivityCenter::stopStalest(const std::string& appID, Clock::TimePoint now) {
    const std::optional<std::size_t> position = active_.stalest(appID);
    if (!position) {
        return;
    }
    // Stopped quietly: no pop-up and no onChange here, since the start that caused it calls
    // changed once the new item is in.
    ActivityItem item = takeActive(*position);
    item.state = ActivityState::cancelled;
    item.endedAt = now;
    item.step.reset();
    qCDebug(logApp()).noquote() << "Activity" << qt(item.id()) << "stopped: more than"
                                << activeLimit << "active";
    addRecent(std::move(item));
}

void ActivityCenter::addRecent(ActivityItem item) {
    // Newest first; a seventh entry drops the oldest row from both the list and the model, keeping
    // six.
    recent_.insert(recent_.begin(), item);
    recentModel_->insertItem(0, std::move(item));
    if (recent_.size() > recentLimit) {
        recent_.pop_back();
        recentModel_->removeItem(static_cast<int>(recentLimit));
    }
    emit recentChanged();
}

bool ActivityCenter::removeActive(const std::function<bool(const ActivityItem&)>& matches) {
    bool removed = false;
    // Walking from the back keeps the positions still to visit valid as matches are taken out;
    // activeEdited runs once for the whole pass.
    for (std::size_t position = active_.size(); position-- > 0;) {
        if (matches(active_.items()[position])) {
            takeActive(position);
            removed = true;
        }
    }
    if (removed) {
        activeEdited();
    }
    return removed;
}

// Queries and settings ---------------------------------------------------------------------------

std::optional<ActivityItem> ActivityCenter::featured() const {
    const std::optional<std::size_t> position = active_.featured();
    if (!position) {
        return std::nullopt;
    }
    return active_.items()[*position];
}

void ActivityCenter::rememberIcon(const ClientIdentity& identity) {
    // An icon is looked up once per application, and only with a bundle path and a lookup; a
    // failed lookup caches nothing, so a later message tries again.
    if (icons_.count(identity.id) != 0 || !identity.bundlePath || !env_.iconOf) {
        return;
    }
    if (const std::optional<QString> icon = env_.iconOf(*identity.bundlePath)) {
        icons_[identity.id] = *icon;
    }
}

std::optional<QString> ActivityCenter::icon(const std::string& appID) const {
    const auto found = icons_.find(appID);
    return found == icons_.end() ? std::nullopt : std::optional<QString>(found->second);
}

void ActivityCenter::activeEdited() {
    const std::optional<std::size_t> position = active_.featured();
    const ActivityItem* item = position ? &active_.items()[*position] : nullptr;
    // The featured value carries the item, its icon and how many other activities are active;
    // featuredChanged fires only when it differs, while activeChanged fires on every edit.
    FeaturedActivity featured = item
                                    ? FeaturedActivity(*item, icon(item->appID).value_or(QString()),
                                                       static_cast<int>(active_.size()) - 1)
                                    : FeaturedActivity();
    if (featured != featured_) {
        featured_ = std::move(featured);
        emit featuredChanged();
    }
    emit activeChanged();
}

void ActivityCenter::dismiss(const QString& id) {
    const std::string wanted = id.toStdString();
    const auto found = std::find_if(recent_.begin(), recent_.end(),
                                    [&](const ActivityItem& item) { return item.id() == wanted; });
    if (found != recent_.end()) {
        dismissRecent(*found);
    }
}

void ActivityCenter::act(const QString& id, const QString& actionID) {
    const std::string wanted = id.toStdString();
    const auto found = std::find_if(active().begin(), active().end(),
                                    [&](const ActivityItem& item) { return item.id() == wanted; });
    // Only an activity bound to a connection can be told of a click.
    if (found == active().end() || !found->connection) {
        return;
    }
    ActivityMessage message("action");
    message.activity = found->activityID;
    message.action = actionID.toStdString();
    send(message, *found->connection);
}

void ActivityCenter::dismissRecent(const ActivityItem& item) {
    const std::string id = item.id();
    bool removed = false;
    // Every recent row with this id goes, walked from the back so the rows still to visit keep
    // their numbers in both recent_ and the model.
    for (std::size_t row = recent_.size(); row-- > 0;) {
        if (recent_[row].id() == id) {
            recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(row));
            recentModel_->removeItem(static_cast<int>(row));
            removed = true;
        }
    }
    if (removed) {
        emit recentChanged();
    }
}

void ActivityCenter::setAllowed(const std::string& appID, bool allowed) {
    const auto app = std::find_if(knownApps_.begin(), knownApps_.end(),
                                  [&](const KnownApp& known) { return known.id == appID; });
    // Unknown apps are ignored; revoking also removes the app's active activities.
    if (app == knownApps_.end()) {
        return;
    }
    app->allowed = allowed;
    if (!allowed && removeActive([&](const ActivityItem& item) { return item.appID == appID; }) &&
        onChange) {
        onChange(false);
    }
    saveKnownApps();
    emit knownAppsChanged();
}

void ActivityCenter::forget(const std::string& appID) {
    // Dropping the answer means the app's next message asks the user again; its active activities
    // go, its recent rows stay.
    std::erase_if(knownApps_, [&](const KnownApp& known) { return known.id == appID; });
    if (removeActive([&](const ActivityItem& item) { return item.appID == appID; }) && onChange) {
        onChange(false);
    }
    saveKnownApps();
    emit knownAppsChanged();
}

std::string ActivityCenter::shortDuration(std::int64_t seconds) {
    return ShellHook::duration(seconds);
}

// Persistence ------------------------------------------------------------------------------------

void ActivityCenter::loadKnownApps() {
    const std::optional<QByteArray> bytes = env_.defaults.bytes(knownAppsKey);
    if (!bytes) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray()) {
        return;
    }
    // Entries are collected apart and assigned only at the end, so a missing, non-array or partly
    // malformed value leaves knownApps_ as it was.
    std::vector<KnownApp> apps;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        if (!object.value("id").isString() || !object.value("name").isString() ||
            !object.value("allowed").isBool()) {
            return; // unreadable as a whole, like any other undecodable value
        }
        KnownApp app{object.value("id").toString().toStdString(),
                     object.value("name").toString().toStdString(),
                     object.value("allowed").toBool(), std::nullopt};
        if (object.value("bundlePath").isString()) {
            app.bundlePath = object.value("bundlePath").toString().toStdString();
        }
        apps.push_back(std::move(app));
    }
    knownApps_ = std::move(apps);
}

void ActivityCenter::saveKnownApps() {
    QJsonArray list;
    for (const KnownApp& app : knownApps_) {
        QJsonObject object{{"id", qt(app.id)}, {"name", qt(app.name)}, {"allowed", app.allowed}};
        if (app.bundlePath) {
            object.insert("bundlePath", qt(*app.bundlePath));
        }
        list.append(object);
    }
    env_.defaults.set(knownAppsKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace orlet
