// "Open" and "Show in Folder" against a file manager standing in on a private session bus, with
// the desktop's default handler faked: the file manager gets the item's URI byte for byte, and
// the folder opens when no file manager shows the item.
#include "QtTestSupport.h"
#include "Shelf/DBusFileActions.h"
#include "Shelf/FileDrop.h"
#include "ShelfBus.h"
#include "TemporaryDirectory.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orlet {
namespace {

using test::processUntil;

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

class FileActionsBus : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
        // A folder and a file whose names are not UTF-8 and hold a space, '#' and '%'.
        const std::string folder = directory.path().string() + "/in \xfe";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string file = folder + "/a b#%\xff.txt";
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
        item = FileDrop::fileUrl(QByteArray::fromStdString(file));
    }

    bool startFileManager(const std::vector<std::string>& options = {}) {
        return bus.start(ORLET_FILE_MANAGER_TEMPLATE, fileManager.toStdString(), options);
    }
    QStringList shown() const { return bus.list(fileManager, fileManagerPath, "Shown"); }

    // The temporary folder's name is plain ASCII; the rest is spelled out.
    QString expectedItem() const {
        return "file://" + QString::fromStdString(directory.path().string()) +
               "/in%20%FE/a%20b%23%25%FF.txt";
    }
    QString expectedFolder() const {
        return "file://" + QString::fromStdString(directory.path().string()) + "/in%20%FE/";
    }

    test::ShelfBus bus;
    test::TemporaryDirectory directory;
    QUrl item;
    QStringList opened;
    bool openerTakesIt = true;
    DBusFileActions actions{bus.connection(), [this](const QUrl& url) {
                                opened.push_back(QString::fromLatin1(url.toEncoded()));
                                return openerTakesIt;
                            }};
};

TEST_F(FileActionsBus, TheFileManagerIsAskedToShowTheItemByItsExactUri) {
    ASSERT_TRUE(startFileManager()) << "the file manager stand-in did not start";
    actions.showInFolder(item);
    ASSERT_TRUE(processUntil([&] { return !shown().isEmpty(); }));
    EXPECT_EQ(shown(), QStringList{expectedItem()});
    EXPECT_EQ(bus.list(fileManager, fileManagerPath, "StartupIds"), QStringList{QString()});
    // The answer is on its way or here by now; it must not open the folder as well.
    EXPECT_FALSE(processUntil([&] { return !opened.isEmpty(); }, std::chrono::milliseconds(500)))
        << opened.join(' ').toStdString();
}

TEST_F(FileActionsBus, WithoutAFileManagerThatShowsTheItemItsFolderOpens) {
    struct Case {
        const char* name;
        bool fileManager;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"no file manager on the bus", false, {}},
        {"a file manager that answers with an error", true, {"--parameters", R"({"refuse":true})"}},
    };
    for (const auto& [name, present, options] : cases) {
        SCOPED_TRACE(name);
        opened.clear();
        bus.peer.reset();
        if (present) {
            ASSERT_TRUE(startFileManager(options));
        }
        actions.showInFolder(item);
        ASSERT_TRUE(processUntil([&] { return !opened.isEmpty(); }));
        EXPECT_EQ(opened, QStringList{expectedFolder()});
        if (present) {
            EXPECT_EQ(shown(), QStringList{expectedItem()}) << "it was asked first";
        }
    }
}

TEST_F(FileActionsBus, OpenHandsTheExactUrlToTheDefaultHandlerAndLogsARefusal) {
    test::LogCapture log;
    actions.open(item);
    EXPECT_EQ(opened, QStringList{expectedItem()});
    EXPECT_TRUE(log.lines().empty());

    openerTakesIt = false;
    actions.open(item);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].message.contains(expectedItem()));
    EXPECT_TRUE(log.lines()[0].message.contains("no application took it"));
}

TEST_F(FileActionsBus, WhatIsNotALocalFileIsNeitherOpenedNorShown) {
    ASSERT_TRUE(startFileManager());
    test::LogCapture log;
    const QUrl link(QStringLiteral("https://example.org/report.pdf"));
    actions.open(link);
    actions.showInFolder(link);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(log.lines().size(), 2u);
    for (const auto& line : log.lines()) {
        EXPECT_TRUE(line.message.contains("https://example.org/report.pdf"));
        EXPECT_TRUE(line.message.contains("not a local file"));
    }
    // Calls reach the file manager in order: only the real file arrives.
    actions.showInFolder(item);
    ASSERT_TRUE(processUntil([&] { return !shown().isEmpty(); }));
    EXPECT_EQ(shown(), QStringList{expectedItem()});
}

} // namespace
} // namespace orlet
