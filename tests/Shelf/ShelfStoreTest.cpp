/*
 * Drives ShelfStore against a real DefaultsStore file and real files in a temporary directory. The
 * fixture builds the store lazily and injects an icon lookup that counts calls per path. restart()
 * drops the store and the defaults to simulate a new launch from the same file. The tests cover
 * de-duplicated adds and the 24-file limit, pruning, removal, clearing with row signals,
 * byte-exact paths through drag data and storage, and malformed stored values. Several tests also
 * check that loading and changes with no effect leave the stored file untouched.
 */
#include "Shelf/ShelfStore.h"

#include "ModelEvents.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "Shelf/FileDrop.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace orlet {
namespace {

const QUrl webLink("https://example.com/report.pdf");

class ShelfStoreTest : public testing::Test {
protected:
    // The files folder must exist before makeFile opens files inside it.
    ShelfStoreTest() { std::filesystem::create_directory(folder()); }

    std::filesystem::path folder() const { return directory.path() / "files"; }
    QString defaultsPath() const {
        return QString::fromStdString((directory.path() / "defaults.json").string());
    }

    // A real file; the name is bytes, as open(2) takes it.
    QByteArray makeFile(const std::string& name) {
        const std::string path = folder().string() + "/" + name;
        // open(2) takes the name as raw bytes, so names with newlines or invalid UTF-8 are created
        // exactly. A failed open is reported, but the path is still returned.
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path;
        ::close(fd);
        return QByteArray::fromStdString(path);
    }
    QByteArray numbered(int index) { return makeFile("file " + std::to_string(index)); }

    ShelfStore& shelf() {
        if (!shelf_) {
            shelf_ = std::make_unique<ShelfStore>(ShelfStore::Environment{
                .defaults = *defaults, .iconName = [this](const QByteArray& path) {
                    ++iconLookups[path];
                    return QStringLiteral("icon-for-") + QString::number(path.size());
                }});
        }
        return *shelf_;
    }
    // The application quits and starts again.
    void restart() {
        // The store was built over *defaults, so it is reset before the defaults it was given.
        shelf_.reset();
        defaults.reset();
        // A fresh DefaultsStore rereads the same file, and the next shelf() call builds a new
        // store from it.
        defaults = std::make_unique<DefaultsStore>(defaultsPath(), clock);
    }

    QList<QByteArray> shelved() {
        QList<QByteArray> paths;
        for (const auto& item : shelf().items()) {
            paths << item.path;
        }
        return paths;
    }
    QStringList stored() const {
        // A missing key shows as <absent>, so it is never mistaken for an empty list.
        return defaults->stringList(ShelfStore::pathsKey).value_or(QStringList{"<absent>"});
    }
    static QStringList plain(const QList<QByteArray>& paths) {
        QStringList texts;
        for (const QByteArray& path : paths) {
            texts << QString::fromUtf8(path);
        }
        return texts;
    }
    QByteArray defaultsFileBytes() {
        // Flushes first, so the bytes read include every write the store has made so far.
        defaults->flush();
        QFile file(defaultsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    test::TemporaryDirectory directory;
    ManualClock clock;
    // Declared after directory and clock because it uses both, and members are initialised in
    // declaration order.
    std::unique_ptr<DefaultsStore> defaults =
        std::make_unique<DefaultsStore>(defaultsPath(), clock);
    std::map<QByteArray, int> iconLookups;

private:
    std::unique_ptr<ShelfStore> shelf_;
};

QList<QUrl> urlsOf(const QList<QByteArray>& paths) {
    QList<QUrl> urls;
    for (const QByteArray& path : paths) {
        urls << FileDrop::fileUrl(path);
    }
    return urls;
}

struct AddCase {
    const char* sentence;
    int onShelf;               ///< files 0 to onShelf - 1 added before, one drop each
    std::vector<int> dropped;  ///< file indices; -1 is a web link
    std::vector<int> expected; ///< the shelf afterwards, oldest first
};

// A half-open range. range(6, 30) gives 6 to 29, which is 24 values.
std::vector<int> range(int first, int end) {
    std::vector<int> values;
    for (int i = first; i < end; ++i) {
        values.push_back(i);
    }
    return values;
}

class ShelfAddTest : public ShelfStoreTest, public testing::WithParamInterface<AddCase> {};

// Thirty files exist. The first onShelf files are added one drop each, then the whole case drop is
// added in one call. The shelf, the stored list and the row count must all match.
TEST_P(ShelfAddTest, KeepsNewLocalFilesInOrderUpToTheLimitAndSavesThem) {
    std::map<int, QByteArray> files;
    for (int i = 0; i < 30; ++i) {
        files[i] = numbered(i);
    }
    for (int i = 0; i < GetParam().onShelf; ++i) {
        shelf().add({FileDrop::fileUrl(files[i])});
    }
    QList<QUrl> drop;
    for (const int index : GetParam().dropped) {
        drop << (index < 0 ? webLink : FileDrop::fileUrl(files[index]));
    }
    shelf().add(drop);

    QList<QByteArray> expected;
    for (const int index : GetParam().expected) {
        expected << files[index];
    }
    EXPECT_EQ(shelved(), expected);
    EXPECT_EQ(stored(), plain(expected));
    EXPECT_EQ(shelf().itemModel()->rowCount(), expected.size());
}

// With a limit of 24, thirty new files keep 6 to 29. With 20 already shelved, ten more make 30, so
// the six oldest go and 6 to 29 are left again.
INSTANTIATE_TEST_SUITE_P(
    Drops, ShelfAddTest,
    testing::Values(AddCase{"thirty dropped onto an empty shelf keep the last 24", 0, range(0, 30),
                            range(6, 30)},
                    AddCase{"the same file twice in one drop adds it once", 0, {3, 3}, {3}},
                    AddCase{"a file already on the shelf is not added again", 2, {1, 2}, {0, 1, 2}},
                    AddCase{"new files past the limit push out the oldest", 20, range(20, 30),
                            range(6, 30)},
                    AddCase{"a web link beside a file adds only the file", 0, {-1, 4}, {4}}),
    test::SentenceName());

TEST_F(ShelfStoreTest, AVanishedFileIsGoneAfterRestartAndFromTheStoredListAtTheNextChange) {
    const QByteArray gone = makeFile("gone");
    const QByteArray kept = makeFile("kept");
    shelf().add(urlsOf({gone, kept}));
    std::filesystem::remove(gone.toStdString());
    restart();

    // The vanished file is not loaded, but the stored list keeps it until something changes.
    EXPECT_EQ(shelved(), QList<QByteArray>{kept});
    EXPECT_EQ(stored(), plain({gone, kept})) << "loading writes nothing";

    const QByteArray before = defaultsFileBytes();
    // A web link and an already shelved file add nothing, and pruning finds nothing new, so none
    // of them may rewrite the file.
    shelf().add({webLink});
    shelf().add({FileDrop::fileUrl(kept)});
    shelf().pruneMissing();
    EXPECT_EQ(defaultsFileBytes(), before) << "nothing added or pruned, nothing rewritten";

    const QByteArray added = makeFile("added");
    shelf().add({FileDrop::fileUrl(added)});
    // The first real change writes the current shelf, which drops gone from the stored list.
    EXPECT_EQ(stored(), plain({kept, added}));
}

TEST_F(ShelfStoreTest, PruneRemoveAndClearSaveTheShelfAndTellTheRows) {
    const QByteArray a = makeFile("a"), b = makeFile("b"), c = makeFile("c"), d = makeFile("d");
    shelf().add(urlsOf({a, b, c, d}));
    test::ModelEvents events(*shelf().itemModel());

    std::filesystem::remove(b.toStdString());
    shelf().pruneMissing();
    EXPECT_EQ(shelved(), (QList<QByteArray>{a, c, d}));
    EXPECT_EQ(stored(), plain({a, c, d}));
    // ModelEvents reports removed row ranges. b was row 1 of a, b, c, d.
    EXPECT_EQ(events.take(), std::vector<std::string>{"remove 1-1"});

    shelf().remove(c);
    shelf().removeUrl(FileDrop::fileUrl(a));
    shelf().removeUrl(webLink);
    EXPECT_EQ(shelved(), QList<QByteArray>{d});
    EXPECT_EQ(stored(), plain({d}));
    // c is row 1 of a, c, d, and then a is row 0 of a, d. The web link removes nothing and emits
    // nothing.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"remove 1-1", "remove 0-0"}));

    shelf().clear();
    EXPECT_TRUE(shelved().isEmpty());
    // Clearing stores an empty list, not a missing key, and a restart loads nothing.
    EXPECT_EQ(stored(), QStringList{});
    restart();
    EXPECT_TRUE(shelved().isEmpty());
}

TEST_F(ShelfStoreTest, RowsShowTheNameAndIconAndCarryTheExactFile) {
    const QByteArray path = makeFile("two\nlines \xff.txt");
    shelf().add({FileDrop::fileUrl(path)});
    const ShelfItemModel& model = *shelf().itemModel();
    const QModelIndex row = model.index(0);

    // The newline and the byte that is not UTF-8 each show as U+FFFD in the name, while the URL
    // role keeps the exact bytes.
    EXPECT_EQ(model.data(row, ShelfItemModel::NameRole).toString(),
              QString::fromUtf8("two\xEF\xBF\xBDlines \xEF\xBF\xBD.txt"));
    EXPECT_EQ(FileDrop::localPath(model.data(row, ShelfItemModel::UrlRole).toUrl()), path);
    EXPECT_EQ(model.data(row, ShelfItemModel::IconNameRole).toString(),
              "icon-for-" + QString::number(path.size()));
    // A second read of the icon must come from the per-path cache.
    model.data(row, ShelfItemModel::IconNameRole);
    EXPECT_EQ(iconLookups[path], 1) << "cached per path";

    // Removing the file drops its cached icon, so adding it again causes a fresh lookup.
    shelf().remove(path);
    shelf().add({FileDrop::fileUrl(path)});
    model.data(model.index(0), ShelfItemModel::IconNameRole);
    EXPECT_EQ(iconLookups[path], 2) << "a removed file's icon is looked up afresh";
}

TEST_F(ShelfStoreTest, NamesWithNewlinesAndBytesThatAreNotUtf8RoundTripToTheSameFiles) {
    const QList<QByteArray> paths = {makeFile("my file #1 100%.txt"), makeFile("two\nlines.txt"),
                                     makeFile("caf\xe9\xff.bin"),
                                     makeFile("caf\xc3\xa9 \xf0\x9f\x93\x8e.txt")};
    // The paths travel through a real drag payload and back, then through a restart, so both the
    // drag encoding and the stored form must keep every byte.
    const auto dropped = FileDrop::mimeDataFor(paths);
    shelf().add(FileDrop::urlsFrom(*dropped));
    restart();

    ASSERT_EQ(shelved(), paths);
    for (int row = 0; row < paths.size(); ++row) {
        const QUrl url = shelf()
                             .itemModel()
                             ->data(shelf().itemModel()->index(row), ShelfItemModel::UrlRole)
                             .toUrl();
        const auto path = FileDrop::localPath(url);
        ASSERT_TRUE(path.has_value());
        // Each row's URL must lead back to a file that exists on disk.
        EXPECT_EQ(::access(path->constData(), F_OK), 0) << url.toEncoded().constData();
    }
    const auto draggedOut = FileDrop::mimeDataFor(shelved());
    // Dragging the shelf out yields the same uri-list bytes that came in.
    EXPECT_EQ(draggedOut->data(FileDrop::uriListType), dropped->data(FileDrop::uriListType));

    // UTF-8 paths stay plain strings; the other one is its file URL.
    const QJsonArray json =
        QJsonDocument::fromJson(defaultsFileBytes()).object()[ShelfStore::pathsKey].toArray();
    EXPECT_EQ(json[1].toString(), QString::fromUtf8(paths[1]));
    // The name that is not UTF-8 is stored as its encoded file URL, which is ASCII, so fromLatin1
    // reproduces it.
    EXPECT_EQ(json[2].toString(), QString::fromLatin1(FileDrop::fileUrl(paths[2]).toEncoded()));
    EXPECT_TRUE(json[2].toString().endsWith("/caf%E9%FF.bin"));
    EXPECT_EQ(json[3].toString(), QString::fromUtf8(paths[3]));
}

struct StoredCase {
    const char* sentence;
    const char* value; ///< JSON under "shelf.paths"; $FILE is a file that exists
    int loaded;
};

class ShelfStoredValueTest : public ShelfStoreTest,
                             public testing::WithParamInterface<StoredCase> {};

TEST_P(ShelfStoredValueTest, LoadsWhatItCanAndKeepsTheValueUntilTheNextChange) {
    const QByteArray existing = makeFile("existing");
    // defaults is reset before the file is written by hand, so the old DefaultsStore cannot
    // overwrite the case value.
    const QByteArray json = QByteArray(R"({"shelf.paths": )") + GetParam().value + "}";
    defaults.reset();
    {
        std::ofstream(defaultsPath().toStdString())
            << QByteArray(json).replace("$FILE", existing).toStdString();
    }
    defaults = std::make_unique<DefaultsStore>(defaultsPath(), clock);
    // The bytes right after loading. Pruning and adding a web link must leave them as they are.
    const QByteArray before = defaultsFileBytes();

    EXPECT_EQ(shelved().size(), GetParam().loaded);
    shelf().pruneMissing();
    shelf().add({webLink});
    EXPECT_EQ(defaultsFileBytes(), before);

    const QByteArray added = makeFile("added");
    shelf().add({FileDrop::fileUrl(added)});
    EXPECT_EQ(shelved().back(), added);
    // The first real change replaces the bad value with a proper list that ends with the new file.
    EXPECT_EQ(stored().back(), QString::fromUtf8(added));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShelfStoredValueTest,
    testing::Values(StoredCase{"a string, not a list", R"("$FILE")", 0},
                    StoredCase{"a list of numbers", "[1, 2]", 0},
                    StoredCase{"a list with one number among paths", R"(["$FILE", 3])", 0},
                    StoredCase{"an object", R"({"path": "$FILE"})", 0},
                    StoredCase{"null", "null", 0},
                    StoredCase{"strings that are no absolute paths beside one that is",
                               R"(["relative/name", "", "file://elsewhere/x", "file:///%00",
                                   "$FILE", "$FILE"])",
                               1}),
    test::SentenceName());

} // namespace
} // namespace orlet
