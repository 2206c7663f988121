/*
 * Follows MPRIS media players on a D-Bus connection and answers for the one that chooser_ picks.
 * start() subscribes to name changes, property changes and seeks, lists the players already
 * present and loads each one, calling `started` once every load has ended. A load asks for the
 * player's process id and for GetAll on the root and player interfaces, merges the answers into
 * players_, then passes playback status and track to chooser_; later signals keep those maps
 * current. query() rereads the chosen player and builds a NowPlayingSnapshot, and send() turns
 * commands into player method calls. Each change goes out through onChange, including a finished
 * artwork download.
 */
#include "OrletMedia/MprisSource.h"

#include "Platform/ProcessInfo.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace orlet {
namespace {

const QString playerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

QVariant plain(const QVariant& value);

// A QDBusArgument holding a map is demarshalled, one holding anything else gives an empty map, and
// a plain variant goes through toMap(); every value is then unwrapped with plain().
QVariantMap mapOf(const QVariant& value) {
    QVariantMap map;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::MapType) {
            return {};
        }
        argument >> map;
    } else {
        map = value.toMap();
    }
    for (QVariant& entry : map) {
        entry = plain(entry);
    }
    return map;
}

// Nested containers arrive as QDBusArgument; maps and lists are read out so that values can be
// compared and typed later. Anything else stays as D-Bus gave it.
QVariant plain(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return value;
    }
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() == QDBusArgument::MapType) {
        return mapOf(value);
    }
    if (argument.currentType() == QDBusArgument::ArrayType) {
        QVariantList list;
        argument.beginArray();
        // Elements are unwrapped one by one, so arrays of maps or of arrays come out as nested
        // QVariantList and QVariantMap values.
        while (!argument.atEnd()) {
            list.append(plain(argument.asVariant()));
        }
        argument.endArray();
        return list;
    }
    return value;
}

std::optional<std::string> stringOf(const QVariant& value) {
    // Only a real string counts; a number or list in a string field gives none rather than
    // converted text.
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

std::optional<double> numberOf(const QVariant& value) {
    // Only numeric types pass, and NaN or infinity gives none, so a string such as "3" is not read
    // as a number.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A position in microseconds; doubles out of range are no position at all.
std::optional<qint64> microsecondsOf(const QVariant& value) {
    // A qlonglong is taken as is; other numeric types go through a double and are truncated toward
    // zero.
    if (value.metaType() == QMetaType::fromType<qlonglong>()) {
        return value.toLongLong();
    }
    const std::optional<double> number = numberOf(value);
    if (!number || std::abs(*number) >= 9.2e18) {
        return std::nullopt;
    }
    return static_cast<qint64>(*number);
}

// xesam:artist is a list of names; a player that sends one string is taken at its word.
std::optional<std::string> artistOf(const QVariant& value) {
    QStringList names;
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        names = value.toStringList();
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& name : value.toList()) {
            if (name.metaType() == QMetaType::fromType<QString>()) {
                names.append(name.toString());
            }
        }
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        names.append(value.toString());
    }
    // Empty names are removed, so ["A", "", "B"] gives "A, B" and a list of only empty names gives
    // none.
    names.removeAll(QString());
    if (names.isEmpty()) {
        return std::nullopt;
    }
    return names.join(QStringLiteral(", ")).toStdString();
}

QString trackIdOf(const QVariantMap& metadata) {
    const QVariant value = metadata.value(QStringLiteral("mpris:trackid"));
    QString path = value.metaType() == QMetaType::fromType<QDBusObjectPath>()
                       ? value.value<QDBusObjectPath>().path()
                   : value.metaType() == QMetaType::fromType<QString>() ? value.toString()
                                                                        : QString();
    // The NoTrack path counts as no track id, so callers fall back to the title or to a relative
    // seek.
    return path == noTrack ? QString() : path;
}

std::optional<std::string> desktopIdOf(const QVariant& value) {
    QString id = value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
    // The suffix is dropped, so "player.desktop" becomes "player" and a bare ".desktop" becomes
    // empty, which gives none.
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(8);
    }
    return id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
}

QDBusMessage playerCall(const QString& name, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(name, objectPath, interface, method);
}

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

qint64 microseconds(double seconds) {
    // 1.5 seconds gives 1500000; negative or NaN seconds give 0, because !(value > 0) holds for
    // both.
    const double value = std::round(seconds * 1e6);
    if (!(value > 0)) {
        return 0;
    }
    // The largest double below 2^63 keeps the conversion defined.
    if (value >= 9.2e18) {
        return std::numeric_limits<qint64>::max();
    }
    return static_cast<qint64>(value);
}

} // namespace

MprisSource::MprisSource(QDBusConnection bus, Clock& clock, const ProcessInfo& processes,
                         QObject* parent)
    : QObject(parent), bus_(std::move(bus)), clock_(clock), processes_(processes),
      artworks_(clock) {
    // Reported as a player change so that the state is queried again and lookup() then finds the
    // cached bytes.
    artworks_.onFetched = [this] { notify(Change::player); };
}

MprisSource::~MprisSource() = default;

void MprisSource::start(std::function<void()> started) {
    // Every name change on the bus comes through here; only players' names are kept.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    // An empty service name receives these signals from every sender; the handlers keep only
    // senders that own a known player name.
    bus_.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                 this, SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this,
                 SLOT(seeked(QDBusMessage)));

    // Names are listed after subscribing, so a player that appears in between is seen by the
    // listing, the signal, or both.
    call(busCall(QStringLiteral("ListNames")), [this, started](const QDBusMessage& reply) {
        QStringList names;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            for (const QString& name : reply.arguments().constFirst().toStringList()) {
                if (name.startsWith(playerPrefix)) {
                    names.append(name);
                }
            }
        }
        // Starts one above the player count, so `started` cannot run before every GetNameOwner
        // callback has been handed out; the countDown() after the loop removes the extra one. With
        // two players three calls are needed, and with none that last call alone runs `started`.
        auto remaining = std::make_shared<qsizetype>(names.size() + 1);
        auto countDown = [this, remaining, started] {
            if (--*remaining == 0) {
                started_ = true;
                started();
            }
        };
        for (const QString& name : names) {
            QDBusMessage ask = busCall(QStringLiteral("GetNameOwner"));
            ask << name;
            call(ask, [this, name, countDown](const QDBusMessage& owner) {
                // A name whose owner cannot be found still counts down, so one failing player
                // never holds back `started`.
                if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
                    countDown();
                    return;
                }
                add(name, owner.arguments().constFirst().toString(), countDown);
            });
        }
        countDown();
    });
}

void MprisSource::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                   const QString& newOwner) {
    if (!name.startsWith(playerPrefix)) {
        return;
    }
    // A change of owner is a removal followed by an addition; only a name left without an owner
    // reports vanished, since an added player reports through its load.
    if (!oldOwner.isEmpty()) {
        remove(name);
        if (newOwner.isEmpty()) {
            notify(Change::vanished);
        }
    }
    if (!newOwner.isEmpty()) {
        add(name, newOwner, nullptr);
    }
}

void MprisSource::add(const QString& name, const QString& owner, std::function<void()> loaded) {
    players_[name].owner = owner;
    load(name, std::move(loaded));
}

void MprisSource::load(const QString& name, std::function<void()> loaded) {
    // One load per name at a time: a later request adds its callback or the notify flag to the
    // running load and sets again, so another round runs when this one ends.
    const auto [entry, fresh] = loads_.try_emplace(name);
    Load& load = entry->second;
    if (loaded) {
        load.loaded.push_back(std::move(loaded));
    } else {
        load.notify = true;
    }
    if (!fresh) {
        load.again = true;
        return;
    }
    const QString owner = players_[name].owner;
    load.owner = owner;
    // Three answers are awaited, the pid and the two GetAll replies; loadEnded() runs after the
    // last, whether each succeeded or failed.
    auto remaining = std::make_shared<int>(3);
    auto step = [this, name, remaining] {
        if (--*remaining == 0) {
            loadEnded(name);
        }
    };
    // Each answer is kept only while the player is still the one asked about.
    auto current = [this, name, owner]() -> Player* {
        const auto found = players_.find(name);
        return found != players_.end() && found->second.owner == owner ? &found->second : nullptr;
    };

    QDBusMessage pid = busCall(QStringLiteral("GetConnectionUnixProcessID"));
    pid << owner;
    call(pid, [current, step](const QDBusMessage& reply) {
        if (Player* player = current(); player != nullptr &&
                                        reply.type() == QDBusMessage::ReplyMessage &&
                                        !reply.arguments().isEmpty()) {
            player->pid = static_cast<pid_t>(reply.arguments().constFirst().toUInt());
        }
        step();
    });
    for (const QString& interface : {rootInterface, playerInterface}) {
        QDBusMessage getAll = playerCall(name, propertiesInterface, QStringLiteral("GetAll"));
        getAll << interface;
        call(getAll, [current, step, interface](const QDBusMessage& reply) {
            if (Player* player = current(); player != nullptr &&
                                            reply.type() == QDBusMessage::ReplyMessage &&
                                            !reply.arguments().isEmpty()) {
                // Merged into the stored map, so values set by signals meanwhile are replaced only
                // where GetAll returns them.
                QVariantMap& target = interface == rootInterface ? player->root : player->player;
                target.insert(mapOf(reply.arguments().constFirst()));
            }
            step();
        });
    }
}

void MprisSource::loadEnded(const QString& name) {
    const auto found = loads_.find(name);
    if (found == loads_.end()) {
        return;
    }
    // Moved out and erased before anything is called, so a load started from here or from a
    // callback creates a fresh entry.
    const Load done = std::move(found->second);
    loads_.erase(found);
    const auto player = players_.find(name);
    const bool present = player != players_.end();
    // Only answers about the current owner reach the chooser.
    if (present && player->second.owner == done.owner) {
        updateChooser(name);
    }
    // The name changed hands, or the player changed again, while its answers were on their way.
    if (present && (done.again || player->second.owner != done.owner)) {
        load(name, nullptr);
    }
    for (const auto& loaded : done.loaded) {
        loaded();
    }
    if (done.notify) {
        notify(Change::player);
    }
}

void MprisSource::remove(const QString& name) {
    players_.erase(name);
    chooser_.remove(name.toStdString());
}

void MprisSource::propertiesChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2) {
        return;
    }
    const QString interface = arguments.at(0).toString();
    if (interface != playerInterface && interface != rootInterface) {
        return;
    }
    const QVariantMap changed = mapOf(arguments.at(1));
    // Any non-empty invalidated list, whatever it names, triggers a full reload of the player.
    const bool invalidated = arguments.size() > 2 && !arguments.at(2).toStringList().isEmpty();
    // Signals carry the sender's unique connection name, which is matched against stored owners;
    // one connection may own several player names.
    const QStringList names = namesOwnedBy(message.service());
    for (const QString& name : names) {
        Player& player = players_[name];
        (interface == playerInterface ? player.player : player.root).insert(changed);
        updateChooser(name);
        // Invalidated values are not sent along; read them again.
        if (invalidated) {
            load(name, nullptr);
        }
    }
    if (!names.isEmpty()) {
        notify(Change::player);
    }
}

void MprisSource::seeked(const QDBusMessage& message) {
    if (!namesOwnedBy(message.service()).isEmpty()) {
        notify(Change::player);
    }
}

void MprisSource::updateChooser(const QString& name) {
    const auto found = players_.find(name);
    if (found == players_.end()) {
        return;
    }
    const QVariantMap& properties = found->second.player;
    // Without a track id, the title stands in as the track passed to the chooser.
    const QVariantMap metadata = properties.value(QStringLiteral("Metadata")).toMap();
    QString track = trackIdOf(metadata);
    if (track.isEmpty()) {
        track = metadata.value(QStringLiteral("xesam:title")).toString();
    }
    chooser_.update(
        name.toStdString(),
        PlayerChooser::statusOf(
            properties.value(QStringLiteral("PlaybackStatus")).toString().toStdString()),
        track.toStdString());
}

void MprisSource::query(std::function<void(std::optional<NowPlayingSnapshot>)> answer) {
    ask(0, std::move(answer));
}

// depth counts retries, so the chosen player is asked at most three times before the answer is
// none.
void MprisSource::ask(int depth, std::function<void(std::optional<NowPlayingSnapshot>)> answer) {
    const std::optional<std::string> chosen = chooser_.current();
    if (!chosen) {
        answer(std::nullopt);
        return;
    }
    const QString name = QString::fromStdString(*chosen);
    QDBusMessage getAll = playerCall(name, propertiesInterface, QStringLiteral("GetAll"));
    getAll << playerInterface;
    call(getAll, [this, name, depth, answer](const QDBusMessage& reply) {
        const auto found = players_.find(name);
        std::optional<qint64> position;
        if (found != players_.end() && reply.type() == QDBusMessage::ReplyMessage &&
            !reply.arguments().isEmpty()) {
            const QVariantMap properties = mapOf(reply.arguments().constFirst());
            // The fresh properties are merged and the chooser updated before the choice is checked
            // again.
            found->second.player.insert(properties);
            // Position is taken only from this fresh reply and passed to the snapshot; the stored
            // map's value is not used for it.
            position = microsecondsOf(properties.value(QStringLiteral("Position")));
            updateChooser(name);
        }
        // The fresh state may have changed the choice (a player that stopped unseen, or left).
        if (found == players_.end() || chooser_.current() != name.toStdString()) {
            if (depth < 2) {
                ask(depth + 1, answer);
            } else {
                answer(std::nullopt);
            }
            return;
        }
        answer(snapshotOf(found->second, position));
    });
}

NowPlayingSnapshot MprisSource::snapshotOf(const Player& player, std::optional<qint64> position) {
    const QVariantMap metadata = player.player.value(QStringLiteral("Metadata")).toMap();
    NowPlayingSnapshot snapshot;
    snapshot.title = stringOf(metadata.value(QStringLiteral("xesam:title")));
    snapshot.artist = artistOf(metadata.value(QStringLiteral("xesam:artist")));
    snapshot.album = stringOf(metadata.value(QStringLiteral("xesam:album")));
    if (const auto length = numberOf(metadata.value(QStringLiteral("mpris:length")));
        length && *length > 0) {
        // mpris:length is in microseconds, so 183000000 becomes a duration of 183 seconds.
        snapshot.duration = *length / 1e6;
    }
    if (position) {
        snapshot.elapsed = static_cast<double>(*position) / 1e6;
        // elapsed is stamped with the clock's current date, in seconds since the epoch.
        snapshot.timestamp =
            std::chrono::duration<double>(clock_.date().time_since_epoch()).count();
    }
    const auto rate = player.player.find(QStringLiteral("Rate"));
    // A player that reports no Rate counts as 1.0; one that reports a non-numeric rate gives none.
    snapshot.rate = rate == player.player.end() ? std::optional(1.0) : numberOf(*rate);
    snapshot.playing = player.player.value(QStringLiteral("PlaybackStatus")).toString() ==
                       QLatin1String("Playing");
    const std::optional<std::string> desktopId =
        desktopIdOf(player.root.value(QStringLiteral("DesktopEntry")));
    const std::optional<std::string> processId =
        player.pid > 0 ? processes_.applicationId(player.pid) : std::nullopt;
    // The desktop entry is preferred; the process's application id is used only when no entry is
    // named.
    snapshot.bundleID = desktopId ? desktopId : processId;
    // A player hosted by another application (a browser's integration host, say) runs in that
    // application's unit while naming its own desktop entry.
    if (desktopId && processId && *desktopId != *processId) {
        snapshot.parentBundleID = processId;
    }
    if (const auto url = stringOf(metadata.value(QStringLiteral("mpris:artUrl")));
        url && !url->empty()) {
        // May start a background download and give none for now; onFetched later raises a player
        // change.
        snapshot.artwork = artworks_.lookup(QString::fromStdString(*url));
    }
    snapshot.pid = player.pid;
    return snapshot;
}

void MprisSource::send(const HelperCommand& command, std::function<void()> done) {
    const std::optional<std::string> chosen = chooser_.current();
    if (!chosen) {
        // With no player chosen the command is dropped but still completed, so MediaHelper's count
        // of commands in flight comes back down.
        done();
        return;
    }
    const QString name = QString::fromStdString(*chosen);
    QString method;
    switch (command.kind) {
    case HelperCommand::Kind::play:
        method = QStringLiteral("Play");
        break;
    case HelperCommand::Kind::pause:
        method = QStringLiteral("Pause");
        break;
    case HelperCommand::Kind::toggle:
        method = QStringLiteral("PlayPause");
        break;
    case HelperCommand::Kind::next:
        method = QStringLiteral("Next");
        break;
    case HelperCommand::Kind::previous:
        method = QStringLiteral("Previous");
        break;
    case HelperCommand::Kind::seek:
        seek(name, command.seconds, std::move(done));
        return;
    case HelperCommand::Kind::refresh:
        done();
        return;
    }
    // done runs on any reply, errors included; the result of the call is not inspected.
    call(playerCall(name, playerInterface, method), [done](const QDBusMessage&) { done(); });
}

void MprisSource::seek(const QString& name, double seconds, std::function<void()> done) {
    // Clamped to [0, max] by microseconds(), so a negative target seeks to the start.
    const qint64 target = microseconds(seconds);
    const auto found = players_.find(name);
    const QString track =
        found == players_.end()
            ? QString()
            : trackIdOf(found->second.player.value(QStringLiteral("Metadata")).toMap());
    // With a track id, SetPosition jumps to the absolute target on the named track.
    if (!track.isEmpty()) {
        QDBusMessage setPosition = playerCall(name, playerInterface, QStringLiteral("SetPosition"));
        setPosition << QVariant::fromValue(QDBusObjectPath(track)) << target;
        call(setPosition, [done](const QDBusMessage&) { done(); });
        return;
    }
    // Without a track id only a relative jump is possible: from the position right now.
    QDBusMessage get = playerCall(name, propertiesInterface, QStringLiteral("Get"));
    get << playerInterface << QStringLiteral("Position");
    call(get, [this, name, target, done](const QDBusMessage& reply) {
        std::optional<qint64> position;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            position =
                microsecondsOf(reply.arguments().constFirst().value<QDBusVariant>().variant());
        }
        if (!position) {
            done();
            return;
        }
        QDBusMessage seekBy = playerCall(name, playerInterface, QStringLiteral("Seek"));
        // Both lie in [-2^63, 2^63), so the difference fits once it is clamped.
        const double offset = std::clamp(
            static_cast<double>(target) - static_cast<double>(*position), -9.2e18, 9.2e18);
        // A target of 90 s with the player at 30 s sends an offset of 60000000 microseconds.
        seekBy << static_cast<qint64>(offset);
        call(seekBy, [done](const QDBusMessage&) { done(); });
    });
}

void MprisSource::call(const QDBusMessage& message,
                       std::function<void(const QDBusMessage&)> reply) {
    // Every call shares callTimeout; a call that times out finishes with an error message, which
    // still reaches `reply`.
    const int timeout = std::chrono::duration_cast<std::chrono::milliseconds>(callTimeout).count();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeout), this);
    // Each watcher deletes itself after its one reply, and being a child of this source it goes
    // with the source, taking undelivered replies with it.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, reply = std::move(reply)] {
        watcher->deleteLater();
        reply(watcher->reply());
    });
}

QStringList MprisSource::namesOwnedBy(const QString& owner) const {
    // A linear pass over all players; an unknown sender gives an empty list, which the signal
    // handlers take as no player at all.
    QStringList names;
    for (const auto& [name, player] : players_) {
        if (player.owner == owner) {
            names.append(name);
        }
    }
    return names;
}

void MprisSource::notify(Change change) {
    if (onChange) {
        onChange(change);
    }
}

} // namespace orlet
