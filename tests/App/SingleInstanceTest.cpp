/*
 * Tests the single-instance hand-off over a local socket. A first SingleInstance listens at a
 * path, and a later one hands over URLs and, optionally, a launcher startup id. The first instance
 * reports these through its onURLs, onStartWithoutURLs and onStartupId callbacks. These are
 * delivered by the event loop, so each check waits with processUntil. The tests cover the size
 * bound on one connection, the order of id and URLs, and the refusal of a socket folder that is
 * not private to the user. They also check the default socket path and how StartupNotification
 * quotes an id.
 */
#include "App/SingleInstance.h"

#include "App/StartupNotification.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;

using test::processUntil;

// Reads the second field of /proc/self/statm, which is resident pages, and scales it by the page
// size in KiB. With 4096-byte pages the factor is 4.
long residentKilobytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Within a folder, the socket file is always named "instance".
QString inside(const fs::path& folder) {
    return QString::fromStdString((folder / "instance").string());
}

// A client that writes `total` bytes, or until the other side closes, on a thread of its own.
class Writer {
public:
    // A raw POSIX socket on its own thread keeps sending while the main thread runs the event loop
    // that serves the listener.
    Writer(const QString& path, std::size_t total, char fill = 'x') {
        thread_ = std::thread([this, path = path.toStdString(), total, fill] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // At most `sizeof sun_path - 1` bytes are copied into the zeroed address, so the path
            // stays null-terminated, and a longer path is cut short.
            path.copy(address.sun_path, sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                const std::string chunk(std::min<std::size_t>(total, 65536), fill);
                while (written_ < total) {
                    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of
                    // raising SIGPIPE and ending the test process.
                    const ssize_t sent = ::send(
                        fd, chunk.data(), std::min(chunk.size(), total - written_), MSG_NOSIGNAL);
                    // A send that fails or returns zero means the other side stopped taking data.
                    if (sent <= 0) {
                        refused_ = true;
                        break;
                    }
                    written_ += static_cast<std::size_t>(sent);
                }
            }
            ::close(fd);
            // Set last, after close. If connect failed, the writer is done with nothing written
            // and is not marked as refused.
            done_ = true;
        });
    }
    // Joining blocks until the thread ends, which happens only once everything was sent or the
    // peer closed.
    ~Writer() { thread_.join(); }

    bool done() const { return done_; }
    bool refused() const { return refused_; }
    std::size_t written() const { return written_; }

private:
    // These are atomic because the main thread reads them while the writer thread updates them.
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> refused_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class SingleInstanceHandOff : public testing::Test {
protected:
    SingleInstanceHandOff() {
        first_.onURLs = [this](const QStringList& urls) { received_ << urls; };
    }

    // Members are initialised in declaration order: the directory exists before `path_` is
    // computed, and `path_` before `first_` is constructed with it.
    test::TemporaryDirectory directory_;
    const QString path_ = inside(directory_.path());
    SingleInstance first_{path_};
    QStringList received_;
};

TEST_F(SingleInstanceHandOff, AListUpToTheBoundArrivesWhole) {
    ASSERT_TRUE(first_.listen());
    const std::string url = "orlet://expand";
    // With a bound of 65536 bytes and 15-byte lines, 65536 / 15 gives 4369 lines, or 65535 bytes.
    // One padding newline then makes exactly the bound. The padding lines are empty, and the
    // expected count shows they are not reported as URLs.
    const std::size_t lines = SingleInstance::maxHandOffBytes / (url.size() + 1);
    std::string list;
    for (std::size_t i = 0; i < lines; ++i) {
        list += url + '\n';
    }
    list.append(SingleInstance::maxHandOffBytes - list.size(), '\n');
    ASSERT_EQ(static_cast<qint64>(list.size()), SingleInstance::maxHandOffBytes);
    QLocalSocket client;
    client.connectToServer(path_);
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(QByteArray::fromStdString(list));
    // Disconnecting marks the end of the hand-off, so the whole list can be delivered.
    client.disconnectFromServer();
    EXPECT_TRUE(processUntil([&] { return received_.size() == static_cast<qsizetype>(lines); }));
    EXPECT_EQ(received_.size(), static_cast<qsizetype>(lines));
}

TEST_F(SingleInstanceHandOff, AWriterThatNeverStopsIsDroppedAtTheBound) {
    ASSERT_TRUE(first_.listen());
    const long before = residentKilobytes();
    test::LogCapture log;
    // 256 MiB is far beyond the bound, so the writer can only finish by being cut off.
    const std::size_t plenty = 256u << 20;
    Writer writer(path_, plenty);
    EXPECT_TRUE(processUntil([&] { return writer.done(); }));
    EXPECT_TRUE(writer.refused()) << "the whole " << writer.written() << " bytes were taken";
    // The bytes counted include whatever the kernel's socket buffers accepted beyond what the
    // instance read, hence the looser limit of 4 MiB.
    EXPECT_LT(writer.written(), 4u << 20);
    EXPECT_LT(residentKilobytes() - before, 16 * 1024);
    // These are recorded in the test report as measurements and are not checked.
    RecordProperty("bytes_taken", std::to_string(writer.written()));
    RecordProperty("rss_growth_kb", std::to_string(residentKilobytes() - before));
    // None of the oversized stream may be reported as URLs.
    EXPECT_TRUE(received_.isEmpty());
    const auto& lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const test::LogCapture::Line& line) {
        return line.message.contains(QLatin1String("more than 65536 bytes"));
    }));

    // The next start is heard as usual.
    SingleInstance second(path_);
    EXPECT_TRUE(second.handOff({"orlet://expand"}));
    EXPECT_TRUE(processUntil([&] { return !received_.isEmpty(); }));
    EXPECT_EQ(received_, QStringList{"orlet://expand"});
}

TEST_F(SingleInstanceHandOff, AStartWithNothingToHandOverIsToldApartFromOneWithURLs) {
    int plainStarts = 0;
    first_.onStartWithoutURLs = [&plainStarts] { ++plainStarts; };
    ASSERT_TRUE(first_.listen());
    SingleInstance second(path_);
    // An empty hand-off goes to onStartWithoutURLs and not to onURLs. A later hand-off with URLs
    // must not count as a plain start.
    EXPECT_TRUE(second.handOff({}));
    EXPECT_TRUE(processUntil([&] { return plainStarts == 1; }));
    EXPECT_TRUE(received_.isEmpty());

    EXPECT_TRUE(second.handOff({"orlet://expand"}));
    EXPECT_TRUE(processUntil([&] { return !received_.isEmpty(); }));
    EXPECT_EQ(plainStarts, 1);
}

TEST_F(SingleInstanceHandOff, TheLaunchersStartupIdComesAheadOfTheURLsAndIsNoURL) {
    QStringList heard; // in order: "id <id>", "urls <urls>", "plain"
    first_.onStartupId = [&](const QByteArray& id) { heard << "id " + QString::fromUtf8(id); };
    first_.onURLs = [&](const QStringList& urls) { heard << "urls " + urls.join(' '); };
    first_.onStartWithoutURLs = [&] { heard << "plain"; };
    ASSERT_TRUE(first_.listen());
    SingleInstance second(path_);
    // The id is reported first and then the URLs: two entries.
    EXPECT_TRUE(second.handOff({"orlet://settings"}, "launcher-42_TIME1234"));
    EXPECT_TRUE(processUntil([&] { return heard.size() == 2; }));
    // An id alone is still a start with nothing to hand over.
    EXPECT_TRUE(second.handOff({}, "launcher-43_TIME1300"));
    EXPECT_TRUE(processUntil([&] { return heard.size() == 4; }));
    // A line break cannot smuggle a URL in as part of an id.
    EXPECT_TRUE(second.handOff({"orlet://expand"}, "bad\norlet://quit"));
    EXPECT_TRUE(processUntil([&] { return heard.size() == 5; }));
    EXPECT_EQ(heard, (QStringList{"id launcher-42_TIME1234", "urls orlet://settings",
                                  "id launcher-43_TIME1300", "plain", "urls orlet://expand"}));
}

TEST(StartupNotification, TheRemoveMessageQuotesTheId) {
    EXPECT_EQ(StartupNotification::removeMessage("kwin-123_TIME99"),
              "remove: ID=\"kwin-123_TIME99\"");
    // A quote and a backslash inside the id are each escaped with a backslash: a"b\c becomes
    // a\"b\\c inside the quotes.
    EXPECT_EQ(StartupNotification::removeMessage("a\"b\\c"), "remove: ID=\"a\\\"b\\\\c\"");
}

// The socket's folder must be this user's alone: a folder another user made or may write to
// could hold their socket under our name, and receive our URLs.

struct FolderCase {
    const char* sentence;
    // Returns false when the spoiling step is impossible here, and the case is then skipped.
    std::function<bool(const fs::path& folder)> spoil; ///< false: cannot be set up here
    bool throughLink;                                  ///< the instance is given a link to it
};

class SingleInstanceFolder : public testing::TestWithParam<FolderCase> {};

// The folder starts at 0700 with a stranger's socket listening inside it. After spoiling, the
// instance must neither hand off nor listen, must leave the socket in place, and must leave the
// folder's mode as it was.
TEST_P(SingleInstanceFolder, IsRefusedAndNothingIsHandedOver) {
    const FolderCase& c = GetParam();
    test::TemporaryDirectory directory;
    const fs::path folder = directory.path() / "runtime";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    // Someone else's program, already listening under our name.
    QLocalServer stranger;
    // World access means a connection could not fail on permissions, so a refusal must come from
    // the instance's own folder check.
    stranger.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(stranger.listen(inside(folder)));
    if (!c.spoil(folder)) {
        GTEST_SKIP() << "needs root and the user nobody to give the folder away";
    }
    const fs::path given = c.throughLink ? directory.path() / "link" : folder;
    if (c.throughLink) {
        fs::create_directory_symlink(folder, given);
    }
    struct stat before {};
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);

    SingleInstance second(inside(given));
    EXPECT_FALSE(second.handOff({"orlet://expand"}));
    // No connection within 100 ms means no URLs reached the stranger.
    EXPECT_FALSE(stranger.waitForNewConnection(100)) << "the URLs went to the stranger";
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(fs::is_socket(folder / "instance")) << "the stranger's socket was removed";
    struct stat after {};
    ASSERT_EQ(::stat(folder.c_str(), &after), 0);
    // Comparing the whole st_mode would catch any chmod made on the folder to repair it.
    EXPECT_EQ(after.st_mode, before.st_mode) << "the folder was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstanceFolder,
    testing::Values(
        FolderCase{"a folder others may write to",
                   [](const fs::path& folder) { return ::chmod(folder.c_str(), 0777) == 0; },
                   false},
        FolderCase{"a folder others may enter",
                   [](const fs::path& folder) { return ::chmod(folder.c_str(), 0711) == 0; },
                   false},
        FolderCase{"another user's folder",
                   [](const fs::path& folder) {
                       // Giving the folder away needs root and an existing "nobody" user;
                       // otherwise the case reports it cannot be set up.
                       const passwd* nobody = ::getpwnam("nobody");
                       return ::geteuid() == 0 && nobody != nullptr &&
                              ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
                   },
                   false},
        FolderCase{"a link to a folder", [](const fs::path&) { return true; }, true}),
    test::SentenceName());

// Without a runtime folder the socket goes where only this user can create it.
class SingleInstanceDefaultPath : public testing::Test {
protected:
    // Each variable is saved with whether it was set at all, because qgetenv returns an empty
    // value both when it is unset and when it is set to empty. HOME and TMPDIR then point at
    // subfolders that this fixture does not create.
    SingleInstanceDefaultPath() {
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "TMPDIR"}) {
            saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        }
        qputenv("HOME", QByteArray::fromStdString((directory_.path() / "home").string()));
        qputenv("TMPDIR", QByteArray::fromStdString((directory_.path() / "tmp").string()));
    }
    // Variables that were unset before are unset again rather than left as empty strings.
    ~SingleInstanceDefaultPath() override {
        for (const auto& [name, value, set] : saved_) {
            if (set) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
    }

    test::TemporaryDirectory directory_;
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

TEST_F(SingleInstanceDefaultPath, IsInTheRuntimeFolderOrElseInOrletsOwnFolder) {
    // With a runtime folder the path is simply `<folder>/orlet-instance`, whether or not the
    // folder exists.
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(SingleInstance::defaultSocketPath(), "/run/user/4242/orlet-instance");

    qunsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the path falls under HOME. The fixture never created that folder,
    // and listen still has to succeed there.
    const QString path = SingleInstance::defaultSocketPath();
    EXPECT_EQ(path, QString::fromStdString((directory_.path() /
                                            "home/Library/Application Support/Orlet/orlet-instance")
                                               .string()));
    SingleInstance first(path);
    ASSERT_TRUE(first.listen());
    QStringList received;
    first.onURLs = [&](const QStringList& urls) { received << urls; };
    // A temporary second instance hands off to the first one through the same default path.
    EXPECT_TRUE(SingleInstance(path).handOff({"orlet://expand"}));
    EXPECT_TRUE(processUntil([&] { return !received.isEmpty(); }));
    // TMPDIR was never created, so nothing was placed in it.
    EXPECT_FALSE(fs::exists(directory_.path() / "tmp")) << "nothing goes to the shared folder";
}

} // namespace
} // namespace orlet
