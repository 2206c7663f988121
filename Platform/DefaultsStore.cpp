/*
 * Keeps a set of named settings as one JSON object held in memory and written to a file. Reads
 * look up the stored object first and then the registered defaults. Each change marks the store
 * dirty and saves at once, or schedules a single save for when `writeInterval` has passed since
 * the last one. The destructor and the application's aboutToQuit both flush any unsaved change. A
 * file that cannot be read, or that is corrupt and cannot be moved aside, puts the store in
 * read-only mode: changes are then kept in memory and never written.
 */
#include "Platform/DefaultsStore.h"

#include "Platform/Log.h"
#include "Platform/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orlet {
namespace {

// JSON has no byte type, so bytes are stored as an object with this single key holding their
// base64 text.
const QString base64Key = QStringLiteral("base64");

// Turns stored JSON back into a Value. It yields nothing for null, for an array with any
// non-string element (["a", 1] fails), for an object other than exactly one "base64" string, and
// for text that is not valid base64.
std::optional<DefaultsStore::Value> fromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QStringList list;
        for (const QJsonValue element : json.toArray()) {
            if (!element.isString()) {
                return std::nullopt;
            }
            list.append(element.toString());
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        const QJsonValue encoded = object.value(base64Key);
        // An object with any key besides "base64" is rejected even when that key is present, so a
        // plain object never reads as bytes.
        if (object.size() != 1 || !encoded.isString()) {
            return std::nullopt;
        }
        auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return *decoded;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

QJsonValue toJson(const DefaultsStore::Value& value) {
    struct Visitor {
        QJsonValue operator()(bool b) const { return b; }
        QJsonValue operator()(double d) const { return d; }
        QJsonValue operator()(const QString& s) const { return s; }
        QJsonValue operator()(const QStringList& list) const {
            return QJsonArray::fromStringList(list);
        }
        // Wrapping bytes in an object keeps them apart from QString values, which are stored as
        // bare JSON strings.
        QJsonValue operator()(const QByteArray& bytes) const {
            return QJsonObject{{base64Key, QString::fromLatin1(bytes.toBase64())}};
        }
    };
    return std::visit(Visitor{}, value);
}

// Returns 0 on success, or the errno of the step that failed, such as EEXIST when `to` already
// exists.
int moveWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS means renameat2 or its flag is not supported here. Any other error is
    // returned and the link fallback is not tried.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link fails just as safely on an existing name.
    if (::link(from.constData(), to.constData()) != 0) {
        return errno;
    }
    ::unlink(from.constData());
    return 0;
}

// Why the corrupt file at `path` could not be moved aside, or nothing once it is. Makes room by
// shifting the older copies one place ("<file>.corrupt" to "<file>.corrupt-1" and so on; the oldest
// goes), then moves the file to "<file>.corrupt". No step replaces a copy that the step before
// could not move, so a failure keeps every copy and the file where they are.
std::optional<QString> moveAside(const QString& path) {
    const auto copy = [&](int index) {
        QString name = path + QStringLiteral(".corrupt");
        if (index > 0) {
            name += QStringLiteral("-%1").arg(index);
        }
        return QFile::encodeName(name);
    };
    ::rename(copy(DefaultsStore::corruptCopies - 2).constData(),
             copy(DefaultsStore::corruptCopies - 1).constData());
    // If corruptCopies were 3, the plain rename above overwrites ".corrupt-2" with ".corrupt-1",
    // and this loop then runs once, moving ".corrupt" to ".corrupt-1". Only the oldest slot is
    // ever overwritten.
    for (int index = DefaultsStore::corruptCopies - 3; index >= 0; --index) {
        moveWithoutReplacing(copy(index), copy(index + 1));
    }
    // If ".corrupt" is still occupied because the shift failed, this move fails and the file stays
    // where it is.
    if (const int error = moveWithoutReplacing(QFile::encodeName(path), copy(0)); error != 0) {
        return QString::fromLocal8Bit(std::strerror(error));
    }
    return std::nullopt;
}

} // namespace

// Loading happens at construction, so reads work before any change is made.
DefaultsStore::DefaultsStore(QString filePath, Clock& clock, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)), clock_(clock) {
    load();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &DefaultsStore::flush);
    }
}

DefaultsStore::~DefaultsStore() {
    flush();
}

DefaultsStore& DefaultsStore::shared() {
    // Outlives the store, which may still write when it is destroyed.
    static SystemClock clock;
    static DefaultsStore store(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/orlet/defaults.json"),
        clock);
    return store;
}

// A key registered again takes the newer default.
void DefaultsStore::registerDefaults(const QHash<QString, Value>& defaults) {
    registered_.insert(defaults);
}

// A stored value wins even when it cannot be read back. In that case the result is nothing, not
// the registered default.
std::optional<DefaultsStore::Value> DefaultsStore::value(const QString& key) const {
    if (const auto stored = stored_.constFind(key); stored != stored_.constEnd()) {
        return fromJson(*stored);
    }
    if (const auto registered = registered_.constFind(key); registered != registered_.constEnd()) {
        return *registered;
    }
    return std::nullopt;
}

void DefaultsStore::set(const QString& key, const Value& value) {
    // NaN and infinities have no JSON form, so the value is refused and nothing changes.
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number)) {
        qCWarning(logApp()).nospace() << "Not storing the default " << key << " in " << filePath_
                                      << ": " << *number << " cannot be written as JSON";
        return;
    }
    const QJsonValue json = toJson(value);
    // Setting the same value again neither writes nor emits `changed`.
    if (const auto stored = stored_.constFind(key);
        stored != stored_.constEnd() && *stored == json) {
        return;
    }
    stored_.insert(key, json);
    scheduleWrite();
    emit changed(key);
}

void DefaultsStore::remove(const QString& key) {
    if (!stored_.contains(key)) {
        return;
    }
    stored_.remove(key);
    scheduleWrite();
    emit changed(key);
}

void DefaultsStore::flush() {
    if (dirty_) {
        save();
    }
}

// Limits saves to one per writeInterval. With a last write 2 s ago and an interval of 5 s, the
// flush is scheduled 3 s from now.
void DefaultsStore::scheduleWrite() {
    dirty_ = true;
    // The pending flush saves the whole of `stored_`, so it already covers this change.
    if (pendingWrite_.isPending()) {
        return;
    }
    const Clock::TimePoint now = clock_.now();
    if (!lastWrite_ || now - *lastWrite_ >= writeInterval) {
        save();
        return;
    }
    pendingWrite_ = clock_.schedule(*lastWrite_ + writeInterval - now, [this] { flush(); });
}

void DefaultsStore::load() {
    QFile file(filePath_);
    if (!file.exists()) {
        return;
    }
    // Unreadable is not empty: the next save would replace every setting the file holds.
    const auto keepAsItIs = [&](const QString& why) {
        readOnly_ = true;
        qCWarning(logApp()).nospace()
            << "Cannot read the defaults file " << filePath_ << ": " << qUtf8Printable(why)
            << "; running on the defaults and leaving the file as it is";
    };
    if (!file.open(QIODevice::ReadOnly)) {
        keepAsItIs(file.errorString());
        return;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        keepAsItIs(file.errorString());
        return;
    }
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // Only an object is accepted. A top-level array or number counts as corrupt.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        stored_ = document.object();
        return;
    }
    const QString reason =
        error.error != QJsonParseError::NoError
            ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)
            : QStringLiteral("its top level is not an object");
    const QString aside = filePath_ + QStringLiteral(".corrupt");
    // On success `stored_` stays empty and the store remains writable, so the next save creates a
    // new file in place of the moved one.
    if (const std::optional<QString> failure = moveAside(filePath_)) {
        readOnly_ = true;
        qCWarning(logApp()).nospace()
            << "The defaults file " << filePath_ << " is not a JSON object ("
            << qUtf8Printable(reason) << ") and cannot be moved aside (" << qUtf8Printable(*failure)
            << "); running on the defaults and leaving the file as it is";
        return;
    }
    qCWarning(logApp()).nospace() << "The defaults file " << filePath_ << " is not a JSON object ("
                                  << qUtf8Printable(reason) << "); kept it as " << aside
                                  << " and started empty";
}

// A failed write is logged and not retried until the next change.
void DefaultsStore::save() {
    // Even in read-only mode this clears the dirty flag and records the time, so the throttle and
    // `flush` treat the change as handled.
    pendingWrite_.cancel();
    dirty_ = false;
    lastWrite_ = clock_.now();
    if (readOnly_) {
        return;
    }
    const QString folder = QFileInfo(filePath_).absolutePath();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file intact.
    QSaveFile file(filePath_);
    if (!QDir().mkpath(folder)) {
        qCWarning(logApp()).nospace() << "Cannot write the defaults file " << filePath_
                                      << ": cannot create the folder " << folder;
        return;
    }
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(stored_).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        qCWarning(logApp()).nospace() << "Cannot write the defaults file " << filePath_ << ": "
                                      << qUtf8Printable(file.errorString());
    }
}

} // namespace orlet
