/*
 * Tests DefaultsStore, a key/value store kept in a JSON file, by writing files by hand and reading
 * them back. It covers how each JSON form reads through the typed readers, how each value type is
 * written, registered defaults that hold only until a key is written, change signals, and writes
 * throttled by a ManualClock. It also covers non-finite numbers that are refused, writes that
 * fail, corrupt files moved aside with a bounded number of copies, and unreadable files left
 * untouched. A spawned writer probe is killed mid-write to check that the file is always left
 * whole. Each test gets a fresh temporary directory through the Defaults fixture.
 */
#include "Platform/DefaultsStore.h"

#include "FileWrites.h"
#include "Platform/ManualClock.h"
#include "Platform/Preferences.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using Value = DefaultsStore::Value;

// Converts a filesystem path into the QString form that the DefaultsStore constructor takes.
QString qt(const fs::path& path) {
    return QString::fromStdString(path.string());
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the raw bytes to the end. A missing file gives an empty string, because the failed
    // stream starts at the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store file inside a folder that does not exist yet.
class Defaults : public testing::Test {
protected:
    // The "orlet" folder is created either by put() or by the store's own first write, so tests
    // can start without it.
    fs::path file() const { return directory_.path() / "orlet" / "defaults.json"; }
    // The corrupt file kept aside, and with `older` > 0 the copies of earlier ones.
    fs::path aside(int older = 0) const {
        // With older = 0 the name is "defaults.json.corrupt"; with older = 2 it is
        // "defaults.json.corrupt-2".
        std::string name = "defaults.json.corrupt";
        if (older > 0) {
            name += "-" + std::to_string(older);
        }
        return directory_.path() / "orlet" / name;
    }

    void put(const fs::path& path, const std::string& content) const {
        // Creating the folder first lets a test seed a file before any store has written one.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void put(const std::string& content) const { put(file(), content); }

    // The file as a JSON object; fails the test when it is not one.
    QJsonObject stored() const {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(contentOf(file())), &error);
        // These use EXPECT rather than ASSERT so the function can still return. On a parse failure
        // it yields an empty object, which callers must check for with HasFailure().
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    test::TemporaryDirectory directory_;
    // Only stores built with this clock use it. Tests move their time with advance() instead of
    // sleeping.
    ManualClock clock_;
};

// Lets one expected Value predict every typed reader. For example, Value(1.0) makes number() give
// 1.0 while boolValue(), string(), stringList() and bytes() give nothing.
template <typename T> std::optional<T> as(const std::optional<Value>& value) {
    if (value && std::holds_alternative<T>(*value)) {
        return std::get<T>(*value);
    }
    return std::nullopt;
}

struct ReadCase {
    const char* sentence;
    const char* json;              ///< stored under "key"
    std::optional<Value> expected; ///< every typed reader of another type reads nothing
};

class TypedReads : public Defaults, public testing::WithParamInterface<ReadCase> {};

TEST_P(TypedReads, AValueReadsOnlyAsItsOwnType) {
    const ReadCase& c = GetParam();
    // Wraps the case's JSON text, so "1" becomes {"key": 1}.
    put(std::string(R"({"key": )") + c.json + "}");
    const DefaultsStore store(qt(file()));
    // value() gives the whole variant, and each typed reader below must agree with it.
    EXPECT_EQ(store.value("key"), c.expected);
    EXPECT_EQ(store.boolValue("key"), as<bool>(c.expected));
    EXPECT_EQ(store.number("key"), as<double>(c.expected));
    EXPECT_EQ(store.string("key"), as<QString>(c.expected));
    EXPECT_EQ(store.stringList("key"), as<QStringList>(c.expected));
    EXPECT_EQ(store.bytes("key"), as<QByteArray>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, TypedReads,
    testing::Values(
        ReadCase{"true is a bool", "true", Value(true)},
        ReadCase{"false is a bool", "false", Value(false)},
        ReadCase{"an integer is a number never a bool", "1", Value(1.0)},
        ReadCase{"zero is a number not false", "0", Value(0.0)},
        ReadCase{"a fraction is a number", "-2.5", Value(-2.5)},
        ReadCase{"a string that looks like a number is only a string", R"("2")",
                 Value(QStringLiteral("2"))},
        ReadCase{"the string true is not a bool", R"("true")", Value(QStringLiteral("true"))},
        ReadCase{"an array of strings is a string list", R"(["b", "a"])",
                 Value(QStringList{"b", "a"})},
        ReadCase{"an empty array is an empty string list", "[]", Value(QStringList())},
        ReadCase{"an array holding a number reads as nothing", R"(["a", 1])", std::nullopt},
        ReadCase{"an object with base64 is bytes", R"({"base64": "AAEC/w=="})",
                 Value(QByteArray("\x00\x01\x02\xff", 4))},
        ReadCase{"base64 next to another key reads as nothing", R"({"base64": "AA==", "x": 1})",
                 std::nullopt},
        ReadCase{"base64 that does not decode reads as nothing", R"({"base64": "A*A="})",
                 std::nullopt},
        ReadCase{"base64 that is not a string reads as nothing", R"({"base64": 7})", std::nullopt},
        ReadCase{"null reads as nothing", "null", std::nullopt},
        ReadCase{"another object reads as nothing", R"({"a": "b"})", std::nullopt}),
    test::SentenceName());

struct WriteCase {
    const char* sentence;
    Value value;
    const char* json; ///< how the file holds it
};

class WrittenValues : public Defaults, public testing::WithParamInterface<WriteCase> {};

TEST_P(WrittenValues, AreStoredInTheirJsonFormAndReadBackByANewStore) {
    const WriteCase& c = GetParam();
    // The temporary store writes the file before stored() reads it, since the first change of a
    // quiet store is written at once.
    DefaultsStore(qt(file())).set("key", c.value);
    // The check compares parsed objects, so spacing and key order in the file don't matter, and
    // "150" equals 150.0.
    const QJsonObject expected =
        QJsonDocument::fromJson(QByteArray(R"({"key": )") + c.json + "}").object();
    EXPECT_EQ(stored(), expected);
    // A second, separate store must read back the exact Value that was written, which proves the
    // round trip through the file.
    EXPECT_EQ(DefaultsStore(qt(file())).value("key"), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, WrittenValues,
    testing::Values(WriteCase{"a bool is a JSON bool", Value(false), "false"},
                    WriteCase{"a fraction is a JSON number", Value(0.25), "0.25"},
                    WriteCase{"a whole number stays a number", Value(150.0), "150"},
                    WriteCase{"a huge number keeps its value", Value(1e300), "1e300"},
                    WriteCase{"a string keeps quotes and characters beyond ASCII",
                              Value(QString::fromUtf8("say \"h\xc3\xa9\" \xf0\x9f\xa6\x89")),
                              "\"say \\\"h\xc3\xa9\\\" \xf0\x9f\xa6\x89\""},
                    WriteCase{"an empty string is a string", Value(QString("")), R"("")"},
                    WriteCase{"a list keeps its order", Value(QStringList{"weather", "media"}),
                              R"(["weather", "media"])"},
                    WriteCase{"an empty list is an empty array", Value(QStringList()), "[]"},
                    WriteCase{"bytes are base64 in an object", Value(QByteArray("\x00\xff\x10", 3)),
                              R"({"base64": "AP8Q"})"},
                    WriteCase{"no bytes are an empty base64 text", Value(QByteArray()),
                              R"({"base64": ""})"}),
    test::SentenceName());

// A registered value fills in only where no value was written. Removing the written value brings
// the registered one back, and a written value of another type hides the registered one rather
// than falling back to it.
TEST_F(Defaults, RegisteredValuesApplyOnlyWhileTheKeyWasNeverWritten) {
    DefaultsStore store(qt(file()));
    store.registerDefaults({{"flag", true}, {"name", QStringLiteral("registered")}});
    EXPECT_EQ(store.boolValue("flag"), true);
    EXPECT_EQ(store.string("name"), QStringLiteral("registered"));
    EXPECT_FALSE(fs::exists(file())) << "registering writes nothing";

    store.set("flag", false);
    EXPECT_EQ(store.boolValue("flag"), false);
    store.remove("flag");
    EXPECT_EQ(store.boolValue("flag"), true);

    store.set("name", 3.0);
    EXPECT_EQ(store.string("name"), std::nullopt) << "a written number hides the registered text";
    EXPECT_EQ(store.number("name"), 3.0);
}

TEST_F(Defaults, AStoredValueOfTheWrongTypeReadsAsNothingDespiteARegisteredOne) {
    // "yes" is not a bool and a list holding null is not a string list, so both stored entries are
    // of the wrong type.
    put(R"({"flag": "yes", "list": ["a", null]})");
    DefaultsStore store(qt(file()));
    store.registerDefaults({{"flag", true}, {"list", QStringList{"registered"}}});
    // The wrong-typed stored value wins over the registered one and reads as nothing.
    EXPECT_EQ(store.boolValue("flag"), std::nullopt);
    EXPECT_EQ(store.stringList("list"), std::nullopt);
    EXPECT_EQ(store.value("list"), std::nullopt);
}

TEST_F(Defaults, RemovalsPersistAndEntriesOfUnknownShapeSurviveARewrite) {
    // The nested object and the null entry have no typed reader, yet they must be carried over
    // unchanged when another key is rewritten.
    put(R"({"nested": {"a": [1, null]}, "gone": true, "nothing": null})");
    // Each change uses its own store, so the second store has to load the first store's removal
    // from the file.
    DefaultsStore(qt(file())).remove("gone");
    DefaultsStore(qt(file())).set("kept", true);
    EXPECT_EQ(stored(), QJsonDocument::fromJson(
                            R"({"nested": {"a": [1, null]}, "nothing": null, "kept": true})")
                            .object());
    EXPECT_EQ(DefaultsStore(qt(file())).value("gone"), std::nullopt);
}

struct UnchangedCase {
    const char* sentence;
    const char* json; ///< stored under "key"
    Value value;      ///< the same value, set again
};

class UnchangedValues : public Defaults, public testing::WithParamInterface<UnchangedCase> {};

// Setting a value equal to the stored one, or removing a key that never existed, must neither
// write nor emit. The file's integer 150 counts as equal to 150.0, so values are compared by value
// rather than by text.
TEST_P(UnchangedValues, WriteNothingAndAnnounceNothing) {
    const UnchangedCase& c = GetParam();
    put(std::string(R"({"key": )") + c.json + "}");
    DefaultsStore store(qt(file()), clock_);
    test::FileWrites writes(file());
    QSignalSpy changed(&store, &DefaultsStore::changed);
    store.set("key", c.value);
    store.remove("never written");
    store.flush();
    // Two intervals give any write scheduled by the throttle time to fire.
    clock_.advance(DefaultsStore::writeInterval * 2);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, UnchangedValues,
    testing::Values(UnchangedCase{"a bool", "false", Value(false)},
                    UnchangedCase{"a number the file holds as an integer", "150", Value(150.0)},
                    UnchangedCase{"a string", R"("media")", Value(QStringLiteral("media"))},
                    UnchangedCase{"a list", R"(["b", "a"])", Value(QStringList{"b", "a"})},
                    UnchangedCase{"bytes", R"({"base64": "AP8Q"})",
                                  Value(QByteArray("\x00\xff\x10", 3))}),
    test::SentenceName());

// Every set and every remove emits changed with its key, including the intermediate 1.0. Reads see
// each change at once.
TEST_F(Defaults, AChangeIsAnnouncedWithItsKeyAndReadAtOnce) {
    DefaultsStore store(qt(file()), clock_);
    QSignalSpy changed(&store, &DefaultsStore::changed);
    store.set("key", 1.0);
    store.set("key", 2.0);
    EXPECT_EQ(store.number("key"), 2.0) << "before the file follows";
    store.remove("key");
    EXPECT_EQ(store.number("key"), std::nullopt);
    ASSERT_EQ(changed.count(), 3);
    for (const QList<QVariant>& arguments : changed) {
        EXPECT_EQ(arguments.at(0).toString(), "key");
    }
    // The first set was written at once. The later set and the removal wait for the interval to
    // end, and then the file drops the key.
    clock_.advance(DefaultsStore::writeInterval);
    EXPECT_FALSE(stored().contains("key"));
}

// A slider dragged across its range: twenty steps in 200 ms.
TEST_F(Defaults, ABurstOfChangesIsWrittenAtOnceAndThenOnceMoreWhenTheIntervalEnds) {
    // Timeline: the sets run from 0 to 190 ms and the loop ends at 200 ms. Only the first value,
    // 1, is written at once.
    DefaultsStore store(qt(file()), clock_);
    test::FileWrites writes(file());
    for (int step = 1; step <= 20; ++step) {
        store.set("slider", double(step));
        clock_.advance(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(writes.count(), 1) << "the first change of a quiet store is written at once";
    EXPECT_EQ(stored().value("slider"), QJsonValue(1.0));

    // At 249 ms there is still a single write. At 250 ms the second write lands, carrying only the
    // last value, 20.
    clock_.advance(std::chrono::milliseconds(49));
    EXPECT_EQ(writes.count(), 1);
    clock_.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(stored().value("slider"), QJsonValue(20.0));

    // Once the pending value is written nothing is left, so four more intervals add no write. A
    // set made after that quiet spell is written immediately.
    clock_.advance(DefaultsStore::writeInterval * 4);
    EXPECT_EQ(writes.count(), 2) << "nothing left to write";
    store.set("slider", 5.0);
    EXPECT_EQ(writes.count(), 3) << "quiet again";
}

struct FlushCase {
    const char* sentence;
    // Receives the optional so that a case can destroy the store itself.
    std::function<void(std::optional<DefaultsStore>&)> end;
};

class PendingWrites : public Defaults, public testing::WithParamInterface<FlushCase> {};

TEST_P(PendingWrites, ReachTheFileWithoutWaitingForTheInterval) {
    // The store is held in an optional so it can be destroyed mid-test. The later reset() is
    // harmless if a case already reset it.
    std::optional<DefaultsStore> store;
    store.emplace(qt(file()), clock_);
    test::FileWrites writes(file());
    store->set("key", 1.0);
    store->set("key", 2.0);
    // Only the first set has reached the file; the value 2 is still pending.
    ASSERT_EQ(writes.count(), 1);
    GetParam().end(store);
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(stored().value("key"), QJsonValue(2.0));
    // Destroying the store and then passing the interval proves that no timer fires a second copy
    // of the pending write.
    store.reset();
    clock_.advance(DefaultsStore::writeInterval);
    EXPECT_EQ(writes.count(), 2) << "written once";
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, PendingWrites,
    testing::Values(FlushCase{"on flush", [](auto& store) { store->flush(); }},
                    FlushCase{"when the store is destroyed", [](auto& store) { store.reset(); }},
                    FlushCase{"when the application quits",
                              [](auto&) {
                                  // A quit queued with zero delay makes exec() return almost at
                                  // once. By then the pending value must be in the file.
                                  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
                                  QCoreApplication::exec();
                              }}),
    test::SentenceName());

// A hard link shares the file's inode. A rewrite in place would change earlier.json as well,
// whereas replacing the file gives defaults.json a new inode and leaves earlier.json with the old
// content.
TEST_F(Defaults, AWriteReplacesTheFileInsteadOfRewritingItInPlace) {
    DefaultsStore store(qt(file()), clock_);
    store.set("key", 1.0);
    const fs::path earlier = file().parent_path() / "earlier.json";
    fs::create_hard_link(file(), earlier);
    store.set("key", 2.0);
    clock_.advance(DefaultsStore::writeInterval);
    EXPECT_EQ(stored().value("key"), QJsonValue(2.0));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(contentOf(earlier)))["key"],
              QJsonValue(1.0))
        << "the old file must stay whole until the new one takes its name";
    std::vector<fs::path> names;
    // Listing the folder shows whether a temporary file from the replacement was left behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(file().parent_path())) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<fs::path>{"defaults.json", "earlier.json"}))
        << "no temporary file is left behind";
}

TEST_F(Defaults, NumbersJsonCannotCarryAreRefusedAndTheFileStaysValid) {
    DefaultsStore store(qt(file()));
    store.set("key", 1.0);
    // The spy is created after the first set, so that set's signal is not counted.
    QSignalSpy changed(&store, &DefaultsStore::changed);
    for (const double number :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        // A fresh capture for each number, so that each refusal must produce exactly one warning
        // naming the key.
        test::LogCapture log;
        store.set("key", number);
        ASSERT_EQ(log.lines().size(), 1u) << number;
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_TRUE(log.lines()[0].message.contains("key")) << log.lines()[0].message.toStdString();
        // After a refusal, both the in-memory value and the file keep the 1.0 written earlier.
        EXPECT_EQ(store.number("key"), 1.0);
        EXPECT_EQ(stored().value("key"), QJsonValue(1.0));
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(Defaults, AFailedWriteIsLoggedAndTheValueStillChanges) {
    // A plain file sits where the store's folder should be, so creating the folder and writing the
    // store file fails.
    const fs::path blocker = directory_.path() / "blocker";
    put(blocker, "a file where the folder should be");
    const QString path = qt(blocker / "defaults.json");
    DefaultsStore store(path);
    QSignalSpy changed(&store, &DefaultsStore::changed);
    test::LogCapture log;
    // The write fails, but the value still changes in memory and changed still fires. The one
    // warning names the file's path.
    store.set("key", true);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
    EXPECT_EQ(log.lines()[0].category, "com.brambleowl.orlet.app");
    EXPECT_TRUE(log.lines()[0].message.contains(path)) << log.lines()[0].message.toStdString();
    EXPECT_EQ(store.boolValue("key"), true);
    EXPECT_EQ(changed.count(), 1);
}

struct CorruptCase {
    const char* sentence;
    const char* content;
    const char* reason; ///< part of the log line
};

class CorruptFiles : public Defaults, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFiles, AreKeptAsideWithOneLogLineAndTheStoreStartsEmpty) {
    const CorruptCase& c = GetParam();
    // A copy from an earlier corruption must be shifted to ".corrupt-1" rather than overwritten.
    put(aside(), "an older corrupt file");
    put(c.content);
    std::optional<DefaultsStore> store;
    {
        test::LogCapture log;
        // Constructing inside the block means the capture sees only what loading the file logs.
        store.emplace(qt(file()));
        ASSERT_EQ(log.lines().size(), 1u);
        const test::LogCapture::Line& line = log.lines()[0];
        EXPECT_EQ(line.type, QtWarningMsg);
        EXPECT_EQ(line.category, "com.brambleowl.orlet.app");
        EXPECT_TRUE(line.message.contains(qt(file()))) << line.message.toStdString();
        EXPECT_TRUE(line.message.contains(c.reason)) << line.message.toStdString();
    }
    EXPECT_EQ(contentOf(aside()), c.content);
    EXPECT_EQ(contentOf(aside(1)), "an older corrupt file") << "an earlier copy is kept too";
    // The corrupt file is moved rather than copied, so nothing is left at the store's path until
    // the next write.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(store->value("hud.show"), std::nullopt);

    // The first change writes a new file holding only this key.
    store->set("hud.show", false);
    EXPECT_EQ(stored(), QJsonDocument::fromJson(R"({"hud.show": false})").object());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, CorruptFiles,
    testing::Values(CorruptCase{"text that is not JSON", "hud.show = true", "offset"},
                    CorruptCase{"an object cut off while writing", R"({"hud.show": tr)", "offset"},
                    CorruptCase{"an empty file", "", "offset"},
                    CorruptCase{"an array at the top level", "[true]", "not an object"},
                    CorruptCase{"a bare string at the top level", R"("hud.show")", "offset"}),
    test::SentenceName());

// With N = corruptCopies, N + 1 rounds are run. Afterwards aside(0) holds round N + 1 and aside(N
// - 1) holds round 2, while round 1 is dropped and no aside(N) exists.
TEST_F(Defaults, EachCorruptionIsKeptUpToAFewCopiesAndTheOldestGoes) {
    for (int round = 1; round <= DefaultsStore::corruptCopies + 1; ++round) {
        put("corruption " + std::to_string(round));
        test::LogCapture log;
        DefaultsStore store(qt(file()));
        store.set("after", double(round));
    }
    for (int older = 0; older < DefaultsStore::corruptCopies; ++older) {
        EXPECT_EQ(contentOf(aside(older)),
                  "corruption " + std::to_string(DefaultsStore::corruptCopies + 1 - older));
    }
    EXPECT_FALSE(fs::exists(aside(DefaultsStore::corruptCopies)));
}

// Taking a file that cannot be read for an empty one would replace every setting it holds at
// the first change.
struct UnusableCase {
    const char* sentence;
    const char* content;
    const char* reason; ///< part of the log line
    std::function<std::optional<std::string>(const fs::path& file)> prepare; ///< why it can't run
};

class UnusableFiles : public Defaults, public testing::WithParamInterface<UnusableCase> {};

// The store logs once and runs on defaults plus in-memory changes. The file must keep its inode,
// mode and content, and its sibling files must stay as they were.
TEST_P(UnusableFiles, AreKeptAsTheyAreAndNeverWrittenOver) {
    put(GetParam().content);
    // prepare returns a reason to skip when this environment cannot make the file unusable.
    if (const std::optional<std::string> skip = GetParam().prepare(file())) {
        GTEST_SKIP() << *skip;
    }
    // The other files of the folder, by name.
    const auto beside = [this] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(file().parent_path())) {
            if (entry.path() != file()) {
                files[entry.path().string()] = entry.is_regular_file() ? contentOf(entry) : "";
            }
        }
        return files;
    };
    const std::map<std::string, std::string> besideBefore = beside();
    struct stat before {};
    // The inode and mode from before are compared afterwards to detect any replacement or
    // permission change.
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    std::optional<DefaultsStore> store;
    {
        test::LogCapture log;
        store.emplace(qt(file()), clock_);
        ASSERT_EQ(log.lines().size(), 1u);
        const QString message = log.lines()[0].message;
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_TRUE(message.contains(qt(file()))) << message.toStdString();
        EXPECT_TRUE(message.contains(GetParam().reason)) << message.toStdString();
        EXPECT_TRUE(message.contains("leaving the file as it is")) << message.toStdString();
    }
    store->registerDefaults({{"hud.show", true}});
    EXPECT_EQ(store->boolValue("hud.show"), true) << "runs on the defaults";
    store->set("hud.show", false);
    EXPECT_EQ(store->boolValue("hud.show"), false) << "a change still holds for this run";
    // Two intervals followed by destruction give both the timer and the final flush a chance to
    // write.
    clock_.advance(DefaultsStore::writeInterval * 2);
    store.reset();

    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    ::chmod(file().c_str(), 0600);
    EXPECT_EQ(contentOf(file()), GetParam().content);
    EXPECT_EQ(beside(), besideBefore) << "the copies of earlier corruptions stay as they were";
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, UnusableFiles,
    testing::Values(UnusableCase{"a write-only file",
                                 R"({"hud.show": false, "weather.city": "Lyon"})", "Cannot read",
                                 [](const fs::path& file) -> std::optional<std::string> {
                                     // Root ignores permission bits, so mode 0200 would not stop
                                     // the store from reading the file.
                                     if (::geteuid() == 0) {
                                         return "permission bits do not stop root from reading";
                                     }
                                     ::chmod(file.c_str(), 0200);
                                     return std::nullopt;
                                 }},
                    UnusableCase{"a corrupt file when its older copies cannot make room",
                                 "{corrupt", "moved aside",
                                 [](const fs::path& file) -> std::optional<std::string> {
                                     // These fill ".corrupt" and ".corrupt-1". A non-empty folder
                                     // at ".corrupt-2" then blocks shifting the older copies up,
                                     // so the new corrupt file cannot be moved aside.
                                     std::ofstream(file.string() + ".corrupt") << "first";
                                     std::ofstream(file.string() + ".corrupt-1") << "second";
                                     // A folder with something in it takes no file's place.
                                     fs::create_directories(file.string() + ".corrupt-2/full");
                                     return std::nullopt;
                                 }}),
    test::SentenceName());

TEST_F(Defaults, PreferencesRegisterTheThreeHudSwitchesAndAWrittenValueWins) {
    {
        DefaultsStore store(qt(file()));
        Preferences::registerDefaults(store);
        EXPECT_EQ(store.boolValue("hud.show"), true);
        EXPECT_EQ(store.boolValue("hud.replaceSystem"), false);
        EXPECT_EQ(store.boolValue("alerts.enabled"), true);
        EXPECT_EQ(store.value("menubar.show"), std::nullopt) << "its reader owns its fallback";
        EXPECT_FALSE(fs::exists(file()));
        store.set("hud.show", false);
        store.set("hud.replaceSystem", true);
    }
    DefaultsStore store(qt(file()));
    Preferences::registerDefaults(store);
    EXPECT_EQ(store.boolValue("hud.show"), false);
    EXPECT_EQ(store.boolValue("hud.replaceSystem"), true);
    EXPECT_EQ(store.boolValue("alerts.enabled"), true);
}

// The probe writes the defaults over and over and prints the counter it stored after each
// write, so the test can kill it at a known number of completed writes.
class WriterProbe {
public:
    // The pipe's write end becomes the child's stdout. The parent then closes its own copy so that
    // read() reports end of file once the child dies.
    explicit WriterProbe(const fs::path& file) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe2");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        // A path to the probe program. posix_spawn uses the path as given and does not search
        // PATH.
        const std::string program = ORLET_DEFAULTS_WRITER_PROBE;
        const std::string path = file.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                        nullptr};
        const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
        if (error != 0) {
            ::close(output_);
            throw std::system_error(error, std::generic_category(), "posix_spawn " + program);
        }
    }
    // Killing the probe in the destructor means a failed ASSERT cannot leave it running.
    ~WriterProbe() {
        kill();
        ::close(output_);
    }
    WriterProbe(const WriterProbe&) = delete;
    WriterProbe& operator=(const WriterProbe&) = delete;

    // The counter of the `count`th completed write from now; nothing when the probe ended.
    std::optional<long> waitForWrites(int count) {
        std::optional<long> last;
        while (count > 0) {
            const auto newline = pending_.find('\n');
            if (newline != std::string::npos) {
                last = std::stol(pending_.substr(0, newline));
                pending_.erase(0, newline + 1);
                --count;
                continue;
            }
            char buffer[256];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            // Zero means end of file, meaning the probe exited; -1 means a read error. Either way
            // no counter is reported.
            if (got <= 0) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<size_t>(got));
        }
        return last;
    }

    // SIGKILL cannot be caught, so the probe stops wherever it is, even mid-write. waitpid reaps
    // the child, and resetting pid_ makes a second call, such as the one from the destructor, do
    // nothing.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

// Across 24 rounds, each round waits for 1 to 3 reported writes, sleeps round × 150 µs (0 to 3450
// µs), and then kills the probe. Each new probe resumes from the counter left in the file.
TEST_F(Defaults, AWriterKilledAtAnyPointLeavesAWholeFileWithItsLastCompletedWrite) {
    // A write of the probe's payload takes about two milliseconds; the pauses spread the kills
    // over every phase of one. Nothing is checked against time.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        long reported = 0;
        {
            WriterProbe probe(file());
            // For example, round 4 waits for 2 writes and then sleeps 600 µs.
            const std::optional<long> counter = probe.waitForWrites(1 + round % 3);
            ASSERT_TRUE(counter.has_value()) << "the probe stopped on its own";
            reported = *counter;
            std::this_thread::sleep_for(std::chrono::microseconds(round * 150));
            probe.kill();
        }
        const QJsonObject object = stored();
        // Stops the round if the file did not parse, since the checks below would otherwise read
        // an empty object.
        ASSERT_FALSE(HasFailure());
        // The check is "at least" because the probe may complete further writes after printing the
        // counter and before the kill lands.
        EXPECT_GE(object.value("counter").toDouble(), static_cast<double>(reported));
        test::LogCapture log;
        EXPECT_EQ(DefaultsStore(qt(file())).number("counter"), object.value("counter").toDouble());
        // A whole file loads without any warning and nothing is moved aside.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(fs::exists(aside()));
    }
}

} // namespace
} // namespace orlet
