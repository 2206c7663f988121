#pragma once

#include "Activity/ClientIdentity.h"
#include "OrletKit/ActivityMessage.h"
#include "Platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;

namespace orlet {

// Serves the activity socket: accepts local clients of this user, names the application
// behind each, cuts each client's byte stream into lines and hands them to the main thread,
// and writes replies. Knows nothing of what the lines mean.
//
// All socket work happens on one thread of the server's own; the callbacks run on the main
// thread (the thread of the QCoreApplication), in the order their causes happened, so a
// client's `connected` always comes before its lines.
//
// Each client is named by a number of its own, never the descriptor: a number is not given
// again while the server runs (it would take 2^31 connections to come round), so a reply meant
// for a client that has gone never reaches the next one.
//
// No client can make the server grow without bound: while its unsent replies or its lines not
// yet taken by the main thread are over their limits, the server stops reading it (its writes
// then block), and reads on once it has caught up. Nothing is dropped for it. The lines of all
// clients waiting for the main thread are bounded too, so its turns through the queue stay short
// and a quit is never stuck behind a flood.
class ActivityServer {
public:
    struct Events {
        std::function<void(int client, ClientIdentity)> connected;  ///< accepted and identified
        std::function<void(int client, std::string line)> received; ///< one non-empty line, no LF
        /// closed by the server: end of stream, a read error, an over-long line or a long silence
        std::function<void(int client)> disconnected;
    };

    // Names the process behind a peer pid (always ≥ 1). Runs on the server thread.
    using Identify = std::function<ClientIdentity(pid_t)>;

    // What clients may hold of the server.
    struct Limits {
        /// replies written for the client and not yet taken by it; beyond, it is not read
        std::size_t unsentBytes = 1048576;
        /// lines handed to the main thread and not yet handled; at this many, it is not read
        std::size_t queuedLines = 1024;
        /// the bytes of those lines; at this many, it is not read
        std::size_t queuedBytes = 1048576;
        /// lines of all clients with the main thread; at this many, nobody is read, so the main
        /// thread's turn through its queue stays short however many clients flood it
        std::size_t allQueuedLines = 8192;
        /// open connections of one peer process; more are closed at once with an error line
        std::size_t connectionsPerProcess = 32;
        /// how often quiet clients are counted, on the server's clock
        Clock::Duration idleCheck = std::chrono::minutes(1);
        /// a client that sent nothing through this many whole checks is closed, unless it is
        /// kept open (10 to 11 minutes of silence by default)
        int idleChecks = 10;
    };

    static constexpr std::size_t maxPathBytes = 103;
    static constexpr int backlog = 32;
    static constexpr std::size_t readSize = 65536;
    // A read while other clients wait for the main thread to catch up.
    static constexpr std::size_t sharedReadSize = 4096;
    // Unterminated input beyond this closes the client.
    static constexpr std::size_t maxBufferedBytes = 1048576;

    // Touches nothing yet. Without `identify`, peers are named from /proc and the installed
    // desktop entries. Needs the QCoreApplication to exist; `clock` times the idle checks.
    ActivityServer(std::string path, Events events, Identify identify = {},
                   Clock& clock = Clock::shared());
    ActivityServer(std::string path, Events events, Identify identify, Clock& clock, Limits limits);
    ~ActivityServer();
    ActivityServer(const ActivityServer&) = delete;
    ActivityServer& operator=(const ActivityServer&) = delete;

    const std::string& path() const { return path_; }
    // Held while listening; a second server on the same path is refused while it is.
    std::string lockPath() const { return path_ + ".lock"; }

    // Listens; returns once listening or throws: std::filesystem::filesystem_error for the
    // socket's folder (EPERM: not this user's alone; ELOOP: a symbolic link) or for something
    // other than a socket at the path (EEXIST, left in place); std::system_error with the errno
    // otherwise (ENAMETOOLONG for a path over 103 bytes, EADDRINUSE while another server holds
    // the lock). Main thread.
    void start();

    // Closes every client (without `disconnected`) and the listener, removes the socket file
    // and ends the thread; callbacks still queued for the main thread are dropped. Main thread.
    void stop();

    // Encodes here; the server thread queues the line whole behind the client's earlier
    // replies and writes as much as the client takes. Nothing is written for a client that has
    // gone; a failed write drops what was waiting (the client is noticed on its next read).
    // Any thread.
    void send(const ActivityMessage& message, int client);

    // The client means to stay connected (an activity lives as long as its connection): it is
    // never closed for being quiet. Any thread.
    void keepOpen(int client);

private:
    // What queued callbacks need: it outlives the server, and `live` turns them into no-ops.
    struct Delivery {
        Events events;
        std::atomic<bool> live{true};
    };

    // Work for the server thread, in the order it was asked for.
    struct Request {
        enum class Kind { send, taken, keepOpen, idleCheck };
        Kind kind;
        int client = 0;
        std::string bytes;         ///< send: one encoded line
        std::size_t lines = 0;     ///< taken: lines the main thread has handled
        std::size_t lineBytes = 0; ///< taken: their bytes
    };

    struct Client {
        int fd = -1;
        pid_t process = 0;  ///< the peer's pid; 0 when unknown
        std::string input;  ///< unterminated
        std::string output; ///< whole reply lines; the first `written` bytes are gone
        std::size_t written = 0;
        std::size_t queuedLines = 0; ///< with the main thread, not yet handled
        std::size_t queuedBytes = 0;
        std::uint32_t interest = 0; ///< epoll events asked for; 0: not in the epoll set
        bool heard = true;          ///< bytes arrived since the last idle check
        int quietChecks = 0;
        bool keptOpen = false;
        bool broken = false; ///< a write failed: the peer reads no more
        bool flushDue = false;
        bool waitingForRoom = false; ///< in waitingForRoom_
    };

    struct Process {
        std::size_t connections = 0;
        bool warned = false;
    };

    // Server thread.
    void run();
    void listen();
    void acceptPending();
    void admit(int fd);
    int newClientNumber();
    void readAvailable(int client);
    void flush(Client& client);
    bool hasRoom(const Client& client) const;
    bool updateInterest(int number, Client& client);
    void closeClient(int client, bool notify);
    bool handleWake();
    void handle(Request& request, std::vector<int>& flushDue);
    void checkIdle();
    void shutDown();
    template <typename Task> void post(Task task);

    // Main thread.
    void scheduleIdleCheck();
    void linesTaken(int client, std::size_t lines, std::size_t bytes);

    void enqueue(Request request);
    void wake();
    void closeLoop();

    const std::string path_;
    const Events events_;
    const Identify identify_;
    Clock& clock_;
    const Limits limits_;
    QObject* const mainContext_;
    std::shared_ptr<Delivery> delivery_;
    std::thread thread_;
    DelayedJob idleCheck_;
    int epollFd_ = -1;
    int wakeFd_ = -1;

    std::mutex mutex_; // guards the four below and writes to wakeFd_
    std::vector<Request> requests_;
    bool wakePending_ = false;
    bool accepting_ = false;
    bool stopRequested_ = false;

    // Server thread only.
    int listenFd_ = -1;
    int spareFd_ = -1;
    int lockFd_ = -1;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    int nextClient_ = 1;
    std::size_t allQueuedLines_ = 0;
    // Clients held back only by the lines of all: read again in the order they waited.
    std::vector<int> waitingForRoom_;
    std::unordered_map<int, Client> clients_; // by number
    std::unordered_map<pid_t, Process> processes_;
    std::unique_ptr<char[]> readBuffer_;
};

} // namespace orlet
