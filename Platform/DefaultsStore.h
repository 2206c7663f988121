#pragma once

#include "Platform/Clock.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <variant>

namespace orlet {

// The user defaults: typed values under string keys, kept as one JSON object file that is
// replaced as a whole, so a crash leaves the old or the new file, never half of one. Bytes are
// stored as {"base64": "..."}. Main thread only.
//
// Readers see a change at once; the file follows at most every `writeInterval`: the first change
// after a quiet spell is written at once, the ones that follow it within the interval together
// when it ends (a dragged slider writes four times a second, not on every step). Whatever is
// pending is written on flush(), when the application is about to quit, and on destruction.
class DefaultsStore : public QObject {
    Q_OBJECT

public:
    using Value = std::variant<bool, double, QString, QStringList, QByteArray>;

    static constexpr std::chrono::milliseconds writeInterval{250};
    static constexpr int corruptCopies = 3;

    // Loads the file. One that does not parse is kept aside as "<file>.corrupt", the copies of
    // earlier ones as "<file>.corrupt-1" up to `corruptCopies` in all, the oldest dropped; one
    // that cannot be read, or moved aside, stays as it is and is never written over in this run,
    // which runs on the registered defaults. Delayed writes run on `clock`.
    explicit DefaultsStore(QString filePath, Clock& clock = Clock::shared(),
                           QObject* parent = nullptr);
    ~DefaultsStore() override;

    // $XDG_CONFIG_HOME/orlet/defaults.json on the system clock, loaded on first use.
    static DefaultsStore& shared();

    // Values that apply while their key has never been written. Nothing is written to disk.
    void registerDefaults(const QHash<QString, Value>& defaults);

    // The written value, else the registered one. A written value that is none of the five
    // types (null, a nested object, a list holding a number) reads as absent: the key was
    // written, so its registered value no longer applies.
    std::optional<Value> value(const QString& key) const;

    // Each reads as absent when the value has another type: an integer is a number, never a
    // bool, and the string "2" is not a number.
    std::optional<bool> boolValue(const QString& key) const { return read<bool>(key); }
    std::optional<double> number(const QString& key) const { return read<double>(key); }
    std::optional<QString> string(const QString& key) const { return read<QString>(key); }
    std::optional<QStringList> stringList(const QString& key) const {
        return read<QStringList>(key);
    }
    std::optional<QByteArray> bytes(const QString& key) const { return read<QByteArray>(key); }

    // A value equal to the written one, and the removal of a key never written, change nothing:
    // no write, no `changed`. When the write fails the value still changes for this run. A
    // number JSON cannot carry (NaN, infinity) is refused: nothing changes.
    void set(const QString& key, const Value& value);
    void remove(const QString& key);

    // Writes a pending change now.
    void flush();

    QString filePath() const { return filePath_; }

signals:
    void changed(const QString& key);

private:
    template <typename T> std::optional<T> read(const QString& key) const {
        const std::optional<Value> found = value(key);
        if (found) {
            if (const T* typed = std::get_if<T>(&*found)) {
                return *typed;
            }
        }
        return std::nullopt;
    }

    void load();
    void scheduleWrite();
    void save();

    QString filePath_;
    Clock& clock_;
    std::optional<Clock::TimePoint> lastWrite_;
    DelayedJob pendingWrite_;
    bool dirty_ = false;
    bool readOnly_ = false; ///< the file could not be read or moved aside: it is never replaced
    // What the file holds, entries of unknown shape included, so a rewrite keeps them.
    QJsonObject stored_;
    QHash<QString, Value> registered_;
};

} // namespace orlet
