/*
 * Tests ActivityServer through real Unix-socket clients: how bytes become lines, the limit on an
 * unterminated line, path length, folder and socket modes, things already at the path, stopping,
 * replies, holding back clients that outpace the server or the main thread, per-process connection
 * shares, identifying and refusing clients, and idle closing. The fixture owns a temporary folder,
 * a Recorder whose callbacks TearDown requires to have run on the main thread, a ManualClock and
 * an optional server. start() builds and starts the server; connect() returns a client together
 * with the descriptor the server announced for it. Most cases are table-driven, and each is named
 * by its sentence.
 */
#include "Activity/ActivityServer.h"

#include "Activity/ActivityCenter.h"
#include "Activity/ClientIdentifier.h"
#include "Activity/SocketTransport.h"
#include "ActivityTestSupport.h"
#include "Platform/DefaultsStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/ManualClock.h"
#include "Platform/ProcessInfo.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace orlet {
namespace {

// Failure messages name a case by its sentence.
template <typename Case>
requires requires(const Case& c) {
    // Only case structs with a sentence member get this printer; gtest finds it by
    // argument-dependent lookup.
    c.sentence;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.sentence;
}

using namespace std::string_literals;
using test::processUntil;
using test::TestClient;

// The identity the default identify returns for any pid.
const ClientIdentity kClient{"org.example.Client", "Client", std::nullopt};

class ActivityServerTest : public ::testing::Test {
protected:
    // Links the recorder to this fixture's main-thread task tracker, so each recorded line can
    // carry the task that delivered it.
    ActivityServerTest() { recorder.tasks = &tasks; }

    // Stops the server while the recorder and folder it uses still exist.
    void TearDown() override {
        if (server) {
            server->stop();
        }
        EXPECT_EQ(recorder.offMainThread, 0) << "callbacks must run on the main thread";
    }

    ActivityServer& start(const std::string& at) {
        // emplace destroys any earlier server, so a test may start more than once.
        server.emplace(at, recorder.events(), identify, clock);
        server->start();
        return *server;
    }
    ActivityServer& start() { return start(path); }

    // Answers every line with a pong, as the center answers pings.
    ActivityServer& startAnswering() {
        ActivityServer::Events events = recorder.events();
        // Captures the original received callback by copy before replacing it. Each line is
        // recorded first, then answered on the same descriptor.
        events.received = [this, record = events.received](int client, std::string line) {
            record(client, std::move(line));
            server->send(ActivityMessage("pong"), client);
        };
        server.emplace(path, std::move(events), identify, clock);
        server->start();
        return *server;
    }

    // A client the server has accepted, and the descriptor the server names it by.
    std::pair<std::unique_ptr<TestClient>, int> connect() {
        // Counted beforehand, so the wait needs a new announcement rather than an earlier one.
        const std::size_t before = recorder.connected.size();
        auto client = std::make_unique<TestClient>(server->path());
        EXPECT_TRUE(client->isConnected()) << std::strerror(client->connectError());
        EXPECT_TRUE(processUntil([&] { return recorder.connected.size() > before; }));
        // Gives -1 when nothing was announced, instead of reading an empty vector.
        return {std::move(client),
                recorder.connected.empty() ? -1 : recorder.connected.back().first};
    }

    test::TemporaryDirectory directory;
    const std::string path = (directory.path() / "Orlet" / "orlet.sock").string();
    test::MainThreadTasks tasks;
    test::Recorder recorder;
    // A member so that a test can swap it out before calling start().
    ActivityServer::Identify identify = [](pid_t) { return kClient; };
    ManualClock clock;
    std::optional<ActivityServer> server;
};

// Byte streams and the lines they make.

struct LineCase {
    const char* sentence;
    std::vector<std::string> writes; ///< each reaches the server in a read of its own
    std::vector<std::string> lines;
    int tasks; ///< main-thread tasks that delivered the lines
};

class ActivityServerLines : public ActivityServerTest,
                            public ::testing::WithParamInterface<LineCase> {};

// Waiting after each write makes each write a server read of its own. tasksSeen collapses
// consecutive lines from the same task, so its size is the number of delivering tasks.
TEST_P(ActivityServerLines, SplitsTheStreamIntoLines) {
    const LineCase& c = GetParam();
    start();
    auto [client, fd] = connect();
    for (const std::string& bytes : c.writes) {
        ASSERT_TRUE(client->write(bytes));
        ASSERT_TRUE(client->waitUntilRead());
    }
    client->close();
    ASSERT_TRUE(processUntil([&] { return !recorder.disconnected.empty(); }));

    EXPECT_EQ(recorder.texts(), c.lines);
    std::vector<int> tasksSeen;
    for (const auto& line : recorder.lines) {
        EXPECT_EQ(line.fd, fd);
        if (tasksSeen.empty() || tasksSeen.back() != line.task) {
            tasksSeen.push_back(line.task);
        }
    }
    EXPECT_EQ(static_cast<int>(tasksSeen.size()), c.tasks);
    EXPECT_EQ(recorder.order.front(), "connected");
    EXPECT_EQ(recorder.order.back(), "disconnected");
    EXPECT_EQ(recorder.disconnected, std::vector<int>{fd});
}

// Only a line feed ends a line. In "{a}\r\n\r\n" the second line is "\r", which is not blank, so
// it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityServerLines,
    ::testing::Values(
        LineCase{"a ping split over two writes is one line",
                 {R"({"type":)", "\"ping\"}\n"},
                 {R"({"type":"ping"})"},
                 1},
        LineCase{"the line feed alone completes a line", {"{a}", "\n"}, {"{a}"}, 1},
        LineCase{"three lines in one write arrive in order in one task",
                 {"{\"type\":\"hello\"}\n{\"type\":\"ping\"}\n{\"type\":\"notify\"}\n"},
                 {R"({"type":"hello"})", R"({"type":"ping"})", R"({"type":"notify"})"},
                 1},
        LineCase{"each read delivers its lines in a task of its own",
                 {"{a}\n", "{b}\n{c}\n"},
                 {"{a}", "{b}", "{c}"},
                 2},
        LineCase{"blank lines are skipped", {"\n\n{a}\n\n\n{b}\n\n"}, {"{a}", "{b}"}, 1},
        LineCase{"a carriage return stays part of the line", {"{a}\r\n\r\n"}, {"{a}\r", "\r"}, 1},
        LineCase{"an unterminated tail at end of stream is dropped", {"{a}\n{b"}, {"{a}"}, 1},
        LineCase{"bytes pass as they are, NUL and invalid UTF-8 included",
                 {"caf\xc3\xa9 \xff\0x\n"s},
                 {"caf\xc3\xa9 \xff\0x"s},
                 1}),
    test::SentenceName());

// Unterminated input is held up to one mebibyte.

struct BufferCase {
    const char* sentence;
    std::size_t unterminated;
    bool staysOpen;
};

class ActivityServerBuffer : public ActivityServerTest,
                             public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ActivityServerBuffer, HoldsUpToOneMebibyteWithoutALineFeed) {
    const BufferCase& c = GetParam();
    start();
    auto [client, fd] = connect();
    ASSERT_TRUE(client->write("{first}\n"));
    // Not asserted, since in the closing case the server may shut the connection before all bytes
    // are written.
    const bool written = client->write(std::string(c.unterminated, 'x'));
    if (c.staysOpen) {
        ASSERT_TRUE(written);
        ASSERT_TRUE(client->waitUntilRead());
        ASSERT_TRUE(client->write("\n"));
        ASSERT_TRUE(processUntil([&] { return recorder.lines.size() == 2; }));
        EXPECT_EQ(recorder.lines[1].text, std::string(c.unterminated, 'x'));
        EXPECT_TRUE(recorder.disconnected.empty());
    } else {
        ASSERT_TRUE(processUntil([&] { return !recorder.disconnected.empty(); }));
        EXPECT_EQ(recorder.disconnected, std::vector<int>{fd});
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"{first}"});
        // The client itself sees the server end the connection.
        EXPECT_TRUE(client->waitForEndOfStream());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityServerBuffer,
    ::testing::Values(BufferCase{"exactly one mebibyte stays open", 1048576, true},
                      BufferCase{"one byte more closes the client", 1048577, false}),
    test::SentenceName());

// The socket path fits the address structure with room to spare.

struct PathCase {
    const char* sentence;
    std::size_t bytes;
    bool works;
};

class ActivityServerPath : public ActivityServerTest,
                           public ::testing::WithParamInterface<PathCase> {};

TEST_P(ActivityServerPath, AcceptsPathsUpTo103Bytes) {
    const PathCase& c = GetParam();
    const std::string folder = directory.path().string() + "/";
    // The padding needs the folder to be shorter than the target length.
    ASSERT_LT(folder.size(), c.bytes);
    // Pads the folder with 'p' bytes to exactly c.bytes. 103 bytes serve; 104 and 200 are refused
    // with filename_too_long.
    const std::string at = folder + std::string(c.bytes - folder.size(), 'p');
    if (c.works) {
        start(at);
        auto [client, fd] = connect();
        EXPECT_GE(fd, 0);
        return;
    }
    try {
        start(at);
        FAIL() << "started on a path of " << at.size() << " bytes";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::filename_too_long) << error.what();
    }
    // A refused start leaves nothing at the path.
    EXPECT_FALSE(std::filesystem::exists(at));
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivityServerPath,
                         ::testing::Values(PathCase{"103 bytes work", 103, true},
                                           PathCase{"104 bytes are too long", 104, false},
                                           PathCase{"200 bytes are too long", 200, false}),
                         test::SentenceName());

// The socket's folder belongs to the user alone.

struct FolderCase {
    const char* sentence;
    std::optional<mode_t> existingMode; ///< none: the server creates the folder
    bool ownedByAnotherUser;
    bool works;
};

class ActivityServerFolder : public ActivityServerTest,
                             public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ActivityServerFolder, KeepsTheSocketPrivate) {
    const FolderCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (c.existingMode) {
        std::filesystem::create_directory(folder);
        // Set by chmod, since create_directory's mode is subject to the umask.
        ASSERT_EQ(::chmod(folder.c_str(), *c.existingMode), 0);
    }
    if (c.ownedByAnotherUser) {
        const passwd* nobody = ::getpwnam("nobody");
        // Giving a folder away needs root and a user named nobody.
        if (::geteuid() != 0 || nobody == nullptr) {
            GTEST_SKIP() << "needs root and the user nobody to give the folder away";
        }
        ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    if (!c.works) {
        try {
            start();
            FAIL() << "started in another user's folder";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::operation_not_permitted) << error.what();
        }
        EXPECT_FALSE(std::filesystem::exists(path));
        return;
    }
    start();
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The folder ends at 0700 whether it was new, 0755 or 0711.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The socket file itself is 0600.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityServerFolder,
    ::testing::Values(FolderCase{"a new folder is private", std::nullopt, false, true},
                      FolderCase{"a folder open to others is tightened", 0755, false, true},
                      FolderCase{"a folder others may only enter is tightened", 0711, false, true},
                      FolderCase{"another user's folder is refused", 0700, true, false}),
    test::SentenceName());

// What is at the path when the server starts: a socket left by an earlier run makes way, the
// user's own files stay where they are.

void bindAndLeave(const std::string& at) {
    // Binds without listening and closes, leaving a socket file that nobody serves.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most 107 bytes, so the zeroed structure keeps a terminator.
    at.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(ActivityServerTest, StartReplacesASocketNobodyListensOn) {
    std::filesystem::create_directory(std::filesystem::path(path).parent_path());
    ::chmod(std::filesystem::path(path).parent_path().c_str(), 0700);
    // Two rounds: stop removes the socket, and bindAndLeave leaves a new stale one before the
    // second start.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bindAndLeave(path);
        ASSERT_TRUE(std::filesystem::is_socket(path));
        start();
        auto [client, number] = connect();
        ASSERT_TRUE(client->write("{a}\n"));
        EXPECT_TRUE(processUntil([&] { return !recorder.lines.empty(); }));
        server->stop();
        // Cleared so the second round waits for its own line.
        recorder.lines.clear();
    }
}

struct InTheWayCase {
    const char* sentence;
    void (*make)(const std::string& at);
    const char* named; ///< how the error names it
};

class ActivityServerInTheWay : public ActivityServerTest,
                               public ::testing::WithParamInterface<InTheWayCase> {};

TEST_P(ActivityServerInTheWay, RefusesToStartAndLeavesItAlone) {
    const InTheWayCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    c.make(path);
    // symlink_status describes a link itself rather than its target, so the kind is compared
    // unchanged.
    const auto before = std::filesystem::symlink_status(path);

    try {
        start();
        FAIL() << "started over " << c.named;
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
        EXPECT_EQ(error.path1(), path);
        EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string("found ") + c.named));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("left alone"));
    }
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before.type());
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
        std::ifstream kept(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "notes");
    }
    // Moved away, the path is the server's.
    std::filesystem::rename(path, path + ".moved");
    // Once the path is clear, the same fixture starts normally.
    start();
    EXPECT_TRUE(std::filesystem::is_socket(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityServerInTheWay,
    ::testing::Values(
        InTheWayCase{"a regular file is kept",
                     [](const std::string& at) { std::ofstream(at) << "notes"; }, "a regular file"},
        InTheWayCase{"a folder is kept",
                     [](const std::string& at) { std::filesystem::create_directory(at); },
                     "a folder"},
        InTheWayCase{"a symbolic link is kept",
                     [](const std::string& at) { std::filesystem::create_symlink("/tmp", at); },
                     "a symbolic link"}),
    test::SentenceName());

TEST_F(ActivityServerTest, ASymlinkedFolderIsRefusedAndItsTargetKeepsItsMode) {
    // The socket's folder is a symlink to a 0755 folder. Starting must fail with
    // too_many_symbolic_link_levels, without changing the target's mode or creating anything in
    // it.
    const std::filesystem::path target = directory.path() / "shared";
    std::filesystem::create_directory(target);
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    std::filesystem::create_directory_symlink(target, std::filesystem::path(path).parent_path());

    try {
        start();
        FAIL() << "started in a symlinked folder";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels) << error.what();
        EXPECT_THAT(error.what(), ::testing::HasSubstr("link"));
    }
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

// A second copy of the program on the same path (one with a runtime folder of its own is not
// caught by the single-instance check) must not take the socket from the first.
TEST_F(ActivityServerTest, ASecondServerOnThePathIsRefusedWhileTheFirstServes) {
    // The second server has its own recorder, so any connection it took would show apart from the
    // first's.
    start();
    test::Recorder secondRecorder;
    ActivityServer second(path, secondRecorder.events(), identify, clock);
    try {
        second.start();
        FAIL() << "a second server started on the same path";
    } catch (const std::system_error& error) {
        // Both servers are in this process, so the message names this test's own pid.
        EXPECT_EQ(error.code(), std::errc::address_in_use);
        EXPECT_THAT(error.what(), ::testing::HasSubstr("another copy of Orlet (process " +
                                                       std::to_string(::getpid()) + ")"));
        EXPECT_THAT(error.what(), ::testing::HasSubstr(path));
    }
    auto [client, number] = connect();
    // The first server still announces the next client, so it kept its socket.
    EXPECT_EQ(recorder.connected.size(), 1u) << "the first server lost its socket";

    // Once the first has gone, the path is free for the next.
    server->stop();
    // The same object that threw can start once the path is free.
    second.start();
    TestClient late(path);
    EXPECT_TRUE(late.isConnected());
    EXPECT_TRUE(processUntil([&] { return secondRecorder.connected.size() == 1; }));
}

// Stopping.

TEST_F(ActivityServerTest, StopClosesClientsQuietlyAndRemovesTheSocket) {
    start();
    auto [first, firstFd] = connect();
    auto [second, secondFd] = connect();
    // A line the server has read but the main thread has not yet been given.
    ASSERT_TRUE(first->write("{a}\n"));
    ASSERT_TRUE(first->waitUntilRead());

    server->stop();
    // Runs whatever was posted to the main thread. None of the stopped server's tasks may record
    // anything.
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(first->waitForEndOfStream());
    EXPECT_TRUE(second->waitForEndOfStream());
    EXPECT_TRUE(recorder.lines.empty()) << "a task queued before the stop still ran";
    EXPECT_TRUE(recorder.disconnected.empty());
    EXPECT_FALSE(TestClient(path).isConnected());
}

TEST_F(ActivityServerTest, DestroyingTheServerDropsQueuedCallbacks) {
    start();
    auto [client, fd] = connect();
    ASSERT_TRUE(client->write("{a}\n"));
    ASSERT_TRUE(client->waitUntilRead());
    // Destruction instead of stop; the same queued tasks must do nothing.
    server.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(recorder.disconnected.empty());
}

// Replies.

TEST_F(ActivityServerTest, SendWritesTheEncodedLineToTheClient) {
    start();
    auto [client, fd] = connect();
    ActivityMessage denied("denied");
    denied.message = "Terminal is not allowed in Orlet's Settings → Connections";
    server->send(ActivityMessage("pong"), fd);
    server->send(denied, fd);
    // A pong encodes as {"type":"pong","v":1} plus a line feed; denied is compared with its own
    // line().
    EXPECT_EQ(client->readLine(), std::optional<std::string>(R"({"type":"pong","v":1})"
                                                             "\n"));
    EXPECT_EQ(client->readLine(), std::optional<std::string>(denied.line()));
}

TEST_F(ActivityServerTest, RepliesSentBeforeStopStillReachTheClient) {
    start();
    auto [client, fd] = connect();
    server->send(ActivityMessage("welcome"), fd);
    server->stop();
    // A reply queued before stop is written out before the connection closes.
    EXPECT_EQ(client->readLine(), std::optional<std::string>(ActivityMessage("welcome").line()));
    EXPECT_TRUE(client->waitForEndOfStream());
}

// A reply held back (as the center holds them while the user decides) for a client that has
// gone reaches nobody: not the client that came next and took its descriptor.
TEST_F(ActivityServerTest, RepliesForAClientThatHasGoneReachNobodyElse) {
    start();
    auto [gone, goneNumber] = connect();
    std::string pings;
    // 2000 pings go in one write, and the test waits until all have been delivered and the client
    // has gone.
    for (int i = 0; i < 2000; ++i) {
        pings += "{\"type\":\"ping\"}\n";
    }
    ASSERT_TRUE(gone->write(pings));
    gone->close();
    ASSERT_TRUE(processUntil([&] { return recorder.disconnected.size() == 1; }));
    ASSERT_EQ(recorder.lines.size(), 2000u);
    auto [next, nextNumber] = connect();
    // The newcomer's number differs from the gone client's, so replies addressed to the old number
    // must be dropped.
    EXPECT_NE(nextNumber, goneNumber);

    for (const auto& line : recorder.lines) {
        // These replies all go to the gone client's number. The next client must read only the
        // denied message, then nothing within 100 ms.
        server->send(ActivityMessage("pong"), line.fd);
    }
    server->send(ActivityMessage("welcome"), goneNumber);
    const ActivityMessage denied("denied");
    server->send(denied, nextNumber);
    EXPECT_EQ(next->readLine(), std::optional<std::string>(denied.line()));
    EXPECT_EQ(next->readLine(std::chrono::milliseconds(100)), std::nullopt);
}

TEST_F(ActivityServerTest, AClientThatReadsLateGetsEveryReplyWholeAndInOrder) {
    start();
    auto [client, number] = connect();
    // Far more than the socket holds: most wait in the server until the client reads.
    constexpr int replies = 100000;
    const auto reply = [](int i) {
        ActivityMessage message("error");
        message.message = "reply " + std::to_string(i);
        return message;
    };
    for (int i = 0; i < replies; ++i) {
        server->send(reply(i), number);
    }
    for (int i = 0; i < replies; ++i) {
        const std::optional<std::string> line = client->readLine();
        ASSERT_EQ(line, std::optional<std::string>(reply(i).line())) << "reply " << i;
    }
}

TEST_F(ActivityServerTest, SendBeforeStartOrAfterStopIsIgnored) {
    ActivityServer idle(path, recorder.events(), identify);
    idle.send(ActivityMessage("pong"), 0);
    idle.start();
    idle.stop();
    idle.send(ActivityMessage("pong"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Clients that write faster than they read, or faster than the main thread handles lines.

// Until the server has stopped taking what `client` writes: its unread bytes stay the same, and
// not zero, for a while. The main thread's loop runs meanwhile when `answering`.
bool waitUntilHeldBack(const TestClient& client, bool answering) {
    using Steady = std::chrono::steady_clock;
    // Gives up after 10 seconds either way.
    const Steady::time_point deadline = Steady::now() + std::chrono::seconds(10);
    int last = -1;
    Steady::time_point since = Steady::now();
    const auto settled = [&] {
        // SIOCOUTQ gives the bytes in the client's send queue that the server has not taken. Zero
        // or any change restarts the 300 ms timer; for example, 4096 then 4096 again resets
        // nothing, and after 300 ms unchanged the client counts as held back.
        int unread = 0;
        ::ioctl(client.fd(), SIOCOUTQ, &unread);
        if (unread == 0 || unread != last) {
            last = unread;
            since = Steady::now();
            return false;
        }
        return Steady::now() - since >= std::chrono::milliseconds(300);
    };
    if (answering) {
        return processUntil(settled, std::chrono::seconds(10));
    }
    // Without answering, the main loop never runs; the queue is sampled every 5 ms.
    while (Steady::now() < deadline) {
        if (settled()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(ActivityServerTest, AClientThatNeverReadsIsHeldBackAndLosesNothingOnceItReads) {
    startAnswering();
    auto [client, number] = connect();
    // 200000 pings go out from another thread, because the write blocks once the server stops
    // reading.
    constexpr std::size_t pings = 200000;
    const std::string ping = "{\"type\":\"ping\"}\n";
    const std::string pong = ActivityMessage("pong").line();
    std::atomic<bool> written = false;
    std::thread writer([&, &client = client] {
        std::string all;
        for (std::size_t i = 0; i < pings; ++i) {
            all += ping;
        }
        written = client->write(all);
    });

    // Its replies pile up until they pass the limit; then the server stops reading it.
    const bool heldBack = waitUntilHeldBack(*client, true);
    // FIONREAD gives the reply bytes already in the client's receive buffer.
    int waiting = 0; // replies the kernel holds for the client
    ::ioctl(client->fd(), FIONREAD, &waiting);
    const std::size_t answered = recorder.lines.size();
    // Replies produced minus those the kernel holds is what the server still keeps. A pong is 22
    // bytes, so 1000 answered with 15000 waiting leaves 22000 - 15000 = 7000 unsent.
    const std::size_t unsent = answered * pong.size() - static_cast<std::size_t>(waiting);
    const bool writerDone = written;
    EXPECT_TRUE(heldBack);
    EXPECT_FALSE(writerDone);
    EXPECT_LT(answered, pings);
    // The limit, overshot by at most the replies to the lines of one read and the lines the
    // main thread may hold.
    const ActivityServer::Limits limits;
    // A ping is 16 bytes, so one read holds at most readSize / 16 pings, each producing one pong.
    EXPECT_LE(unsent,
              limits.unsentBytes +
                  (limits.queuedLines + ActivityServer::readSize / ping.size()) * pong.size());

    // Reading, it gets every reply whole, and the server reads the rest of its pings.
    std::size_t pongs = 0;
    std::size_t wrong = 0;
    // Reads until every ping is answered or readLine gives up. Anything other than a pong counts
    // as wrong.
    std::thread reader([&, &client = client] {
        while (pongs + wrong < pings) {
            const std::optional<std::string> line = client->readLine();
            if (!line) {
                return;
            }
            // Increments whichever counter matches the line.
            ++(*line == pong ? pongs : wrong);
        }
    });
    // Once the client drains its replies, the server resumes reading the remaining pings.
    EXPECT_TRUE(
        processUntil([&] { return recorder.lines.size() == pings; }, std::chrono::seconds(30)));
    writer.join();
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(pongs, pings);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ActivityServerTest, LinesWaitInTheClientWhileTheMainThreadIsBehind) {
    start();
    auto [client, number] = connect();
    constexpr int lines = 100000;
    std::atomic<bool> written = false;
    std::thread writer([&, &client = client] {
        std::string all;
        for (int i = 0; i < lines; ++i) {
            // The shortest line, "{0}\n", is 4 bytes, so one read can hold at most readSize / 4
            // lines.
            all += "{" + std::to_string(i) + "}\n";
        }
        written = client->write(all);
    });

    // The main thread handles nothing for now: the server reads up to its limit and waits.
    const bool heldBack = waitUntilHeldBack(*client, false);
    const bool writerDone = written;
    QCoreApplication::sendPostedEvents(); // the lines queued so far, and no more
    const std::size_t queued = recorder.lines.size();
    EXPECT_TRUE(heldBack);
    EXPECT_FALSE(writerDone);
    const ActivityServer::Limits limits;
    // The queued lines plus at most one read's worth of 4-byte lines.
    EXPECT_LE(queued, limits.queuedLines + ActivityServer::readSize / 4);

    EXPECT_TRUE(
        processUntil([&] { return recorder.lines.size() == lines; }, std::chrono::seconds(30)));
    writer.join();
    EXPECT_TRUE(written);
    // Every line arrives exactly once, in the order written.
    for (int i = 0; i < static_cast<int>(recorder.lines.size()); ++i) {
        ASSERT_EQ(recorder.lines[static_cast<std::size_t>(i)].text, "{" + std::to_string(i) + "}");
    }
}

// 16 clients each write 20000 lines. Each line is 9 bytes ("{100000}\n" to "{119999}\n"), so one
// read holds at most readSize / 9 lines, and together they may queue no more than allQueuedLines
// beyond that.
TEST_F(ActivityServerTest, ManyClientsTogetherHoldAtMostTheSharedNumberOfLines) {
    start();
    constexpr int clients = 16;
    constexpr int lines = 20000;
    std::vector<std::unique_ptr<TestClient>> connected;
    std::vector<int> numbers;
    for (int i = 0; i < clients; ++i) {
        auto [client, number] = connect();
        connected.push_back(std::move(client));
        numbers.push_back(number);
    }
    std::vector<std::thread> writers;
    for (int i = 0; i < clients; ++i) {
        writers.emplace_back([&, i] {
            std::string all;
            for (int line = 0; line < lines; ++line) {
                all += "{" + std::to_string(100000 + line) + "}\n";
            }
            connected[static_cast<std::size_t>(i)]->write(all);
        });
    }

    // The main thread handles nothing for now.
    for (const auto& client : connected) {
        EXPECT_TRUE(waitUntilHeldBack(*client, false));
    }
    QCoreApplication::sendPostedEvents();
    const std::size_t queued = recorder.lines.size();
    const ActivityServer::Limits limits;
    EXPECT_LE(queued, limits.allQueuedLines + ActivityServer::readSize / 9);

    EXPECT_TRUE(processUntil([&] { return recorder.lines.size() == clients * lines; },
                             std::chrono::seconds(60)));
    for (std::thread& writer : writers) {
        writer.join();
    }
    // One counter per descriptor, so each client's order is checked separately.
    std::map<int, int> next;
    for (const auto& line : recorder.lines) {
        ASSERT_EQ(line.text, "{" + std::to_string(100000 + next[line.fd]++) + "}");
    }
    // Lines came from exactly 16 distinct descriptors.
    EXPECT_EQ(next.size(), static_cast<std::size_t>(clients));
}

// Who is connecting.

// Runs the probe executable as a client; it leaves when this object goes.
class ProbeClient {
public:
    // The pipe's read end becomes the probe's standard input; this side keeps only the write end.
    // O_CLOEXEC keeps both ends out of the probe except the duplicated standard input.
    explicit ProbeClient(const std::string& socketPath) {
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        // The probe's executable path, given by a macro.
        const std::string program = ORLET_CLIENT_PROBE;
        char* const argv[] = {const_cast<char*>(program.c_str()),
                              const_cast<char*>(socketPath.c_str()), nullptr};
        // On spawn failure pid_ is -1, so the destructor does not wait and the test's pid check
        // fails.
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }
    // Closing the write end ends the probe's input, so it closes its socket and exits, and waitpid
    // then collects it.
    ~ProbeClient() {
        ::close(input_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ProbeClient(const ProbeClient&) = delete;
    ProbeClient& operator=(const ProbeClient&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

TEST_F(ActivityServerTest, AClientWithoutApplicationIsNamedByItsOwnExecutable) {
    // No installed entries: nothing in this machine's process tree may count as application.
    test::TemporaryDirectory noApplications;
    // An empty entries folder, so no process can match an application entry.
    const DesktopEntries entries({noApplications.path()});
    const ClientIdentifier identifier(ProcessInfo::shared(), entries);
    std::atomic<pid_t> asked = 0;
    // Wraps the real identifier, recording which pid the server asked about.
    identify = [&](pid_t pid) {
        asked = pid;
        return identifier.identify(pid);
    };
    start();
    const ProbeClient probe(path);
    ASSERT_GT(probe.pid(), 0);
    ASSERT_TRUE(processUntil([&] { return recorder.connected.size() == 1; }));

    // canonical resolves links, so the path matches the "path:" form the identifier produces.
    const std::string executable = std::filesystem::canonical(ORLET_CLIENT_PROBE).string();
    EXPECT_EQ(asked, probe.pid());
    // A client with no application is named "path:" plus its executable, shown by its file name,
    // with no third field.
    EXPECT_EQ(recorder.connected.front().second,
              (ClientIdentity{"path:" + executable, "ActivityClientProbe", std::nullopt}));
}

// One process cannot take every descriptor.
TEST_F(ActivityServerTest, OneProcessGetsItsShareOfConnectionsAndOthersAreStillServed) {
    start();
    // The default per-process share.
    const std::size_t share = ActivityServer::Limits{}.connectionsPerProcess;
    std::vector<std::unique_ptr<TestClient>> held;
    for (std::size_t i = 0; i < share; ++i) {
        held.push_back(connect().first);
    }
    // One past the share from the same process: the socket accepts it, the server sends a refusal
    // and closes, and it is never announced.
    TestClient extra(path);
    ASSERT_TRUE(extra.isConnected());
    ActivityMessage refusal("error");
    refusal.message = "too many connections from this process";
    EXPECT_EQ(extra.readLine(), std::optional<std::string>(refusal.line()));
    EXPECT_TRUE(extra.waitForEndOfStream());

    // The probe is another process, so it is still served while this process is at its share.
    const ProbeClient probe(path);
    ASSERT_GT(probe.pid(), 0);
    EXPECT_TRUE(processUntil([&] { return recorder.connected.size() == share + 1; }));

    // One gone makes room for the next.
    held.front()->close();
    // A closed held client frees a slot in this process's share.
    ASSERT_TRUE(processUntil([&] { return recorder.disconnected.size() == 1; }));
    auto [again, number] = connect();
    EXPECT_EQ(recorder.connected.size(), share + 2);
    // Only the held client's close is reported; the refused connection never produces an event.
    EXPECT_EQ(recorder.disconnected.size(), 1u) << "the refused connection was announced";
}

// The outcome of a connection attempt made as the user nobody.
struct ForeignAttempt {
    // -1 means no attempt ran or the report never arrived.
    int connectError = -1;       ///< 0: connected
    bool closedByServer = false; ///< the server ended the connection at once
};

// A forked child drops supplementary groups, then gid, then uid. The uid goes last because after
// it the child can no longer change groups. The child connects, treats end of stream within 5 s as
// the server's closing, and reports through the pipe as raw bytes.
ForeignAttempt connectAsNobody(const std::string& socketPath) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    ForeignAttempt attempt;
    int report[2];
    if (nobody == nullptr || nogroup == nullptr || ::pipe2(report, O_CLOEXEC) != 0) {
        return attempt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nogroup->gr_gid;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);

    // The child only makes system calls: this process has other threads.
    const pid_t child = ::fork();
    if (child == 0) {
        ForeignAttempt result;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
            ::setresuid(uid, uid, uid) == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            result.connectError =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                    ? 0
                    : errno;
            pollfd ready{fd, POLLIN, 0};
            char byte;
            // True only when connect succeeded and a read returned end of stream within 5 seconds.
            result.closedByServer = result.connectError == 0 && ::poll(&ready, 1, 5000) == 1 &&
                                    ::read(fd, &byte, 1) == 0;
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(report[1]);
    if (child > 0) {
        // A short or failed report leaves the default outcome.
        if (::read(report[0], &attempt, sizeof attempt) != sizeof attempt) {
            attempt = {};
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(report[0]);
    return attempt;
}

TEST_F(ActivityServerTest, AnotherUserCannotConnect) {
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "needs root to act as the user nobody";
    }
    start();
    const ForeignAttempt throughTheFolder = connectAsNobody(path);
    // The 0700 folder keeps nobody from reaching the socket, so connect fails with EACCES.
    EXPECT_EQ(throughTheFolder.connectError, EACCES) << "the private folder let another user in";

    // Should the modes be loosened by hand, the server still turns the stranger away.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Opens the temporary folder, the socket's folder and the socket, so the filesystem lets
    // nobody connect and only the server can turn them away.
    ASSERT_EQ(::chmod(directory.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const ForeignAttempt withOpenModes = connectAsNobody(path);
    EXPECT_EQ(withOpenModes.connectError, 0);
    EXPECT_TRUE(withOpenModes.closedByServer);

    // Events arrive in order: once this client is announced, the stranger would have been too.
    auto [client, fd] = connect();
    // Exactly one announcement: had the stranger been announced, it would come first and make two.
    EXPECT_EQ(recorder.connected.size(), 1u);
    EXPECT_TRUE(recorder.disconnected.empty());
}

// Quiet clients, on the server's clock.

struct IdleCase {
    const char* sentence;
    bool keptOpen;               ///< the client said it stays connected
    int byteEvery;               ///< it writes a byte every so many minutes; 0: never
    int watched;                 ///< minutes the test follows it
    std::optional<int> closedAt; ///< the minute it is closed; none: it stays
};

class ActivityServerIdle : public ActivityServerTest,
                           public ::testing::WithParamInterface<IdleCase> {};

// Each minute advances the clock and sends a pong. A closed client sees end of stream; an open one
// reads the pong and may write a byte.
TEST_P(ActivityServerIdle, ClosesClientsThatStayQuietForLong) {
    const IdleCase& c = GetParam();
    start();
    auto [client, number] = connect();
    if (c.keptOpen) {
        server->keepOpen(number);
    }
    for (int minute = 1; minute <= c.watched; ++minute) {
        clock.advance(std::chrono::minutes(1));
        // Handled after this minute's check: it arrives only while the client is open.
        server->send(ActivityMessage("pong"), number);
        if (c.closedAt && minute >= *c.closedAt) {
            EXPECT_TRUE(client->waitForEndOfStream()) << "minute " << minute;
            EXPECT_TRUE(processUntil([&] { return !recorder.disconnected.empty(); }));
            EXPECT_EQ(recorder.disconnected, std::vector<int>{number});
            return;
        }
        ASSERT_EQ(client->readLine(), std::optional<std::string>(ActivityMessage("pong").line()))
            << "closed at minute " << minute;
        if (c.byteEvery > 0 && minute % c.byteEvery == 0) {
            ASSERT_TRUE(client->write("x"));
            ASSERT_TRUE(client->waitUntilRead());
        }
    }
    EXPECT_FALSE(c.closedAt);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(recorder.disconnected.empty());
}

// With a byte every 11 minutes, the first byte would come after minute 11's check, so that client
// is as quiet as a silent one and closes at the same minute.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityServerIdle,
    ::testing::Values(IdleCase{"a client that sends nothing is closed after 10 to 11 minutes",
                               false, 0, 12, 11},
                      IdleCase{"a byte every 9 minutes keeps a client", false, 9, 90, std::nullopt},
                      IdleCase{"a byte every 11 minutes does not", false, 11, 30, 11},
                      IdleCase{"a client that stays on purpose may be quiet for a day", true, 0,
                               24 * 60, std::nullopt}),
    test::SentenceName());

class AllowEveryone : public ApprovalPrompt {
public:
    // Allows every request at once.
    void ask(const Request&, std::function<void(bool)> answer) override { answer(true); }
};

// Through the center: "hello" with "persistent" is what keeps a quiet connection open.
TEST_F(ActivityServerTest, APersistentHelloKeepsAQuietConnectionAndAPlainOneDoesNot) {
    DefaultsStore defaults(QString::fromStdString((directory.path() / "defaults.json").string()));
    AllowEveryone prompt;
    // The center uses the fixture's clock and path, with a transport factory that builds a
    // SocketTransport on that clock.
    ActivityCenter center(ActivityCenter::Environment{
        clock,
        defaults,
        prompt,
        {},
        [this](const std::string& at, ActivityTransport::Events events) {
            return std::make_unique<SocketTransport>(at, std::move(events), clock);
        },
        path,
        {}});
    center.start();
    ASSERT_TRUE(center.isListening());
    // The center answers on this thread: the loop runs while a client waits for its line.
    const auto nextLine = [](TestClient& client) {
        std::optional<std::string> line;
        // readLine waits 5 ms at a time while processUntil keeps running the loop; the assigned
        // line is the condition.
        processUntil([&] { return (line = client.readLine(std::chrono::milliseconds(5))); });
        return line;
    };

    TestClient persistent(path);
    ASSERT_TRUE(persistent.write("{\"persistent\":true,\"type\":\"hello\"}\n"));
    ASSERT_EQ(nextLine(persistent), ActivityMessage("pending").line());
    clock.advance(std::chrono::milliseconds(0)); // the user is asked, and allows
    ASSERT_EQ(nextLine(persistent), ActivityMessage("welcome").line());
    TestClient plain(path);
    ASSERT_TRUE(plain.write("{\"type\":\"hello\"}\n"));
    ASSERT_EQ(nextLine(plain), ActivityMessage("welcome").line());

    // Twelve quiet minutes close the plain client, while the persistent one still gets a pong for
    // its ping.
    clock.advance(std::chrono::minutes(12));
    EXPECT_TRUE(plain.waitForEndOfStream());
    ASSERT_TRUE(persistent.write("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(nextLine(persistent), ActivityMessage("pong").line());
    center.stop();
}

} // namespace
} // namespace orlet
