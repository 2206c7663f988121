#include "Activity/ActivityServer.h"

#include "Activity/ClientIdentifier.h"
#include "Platform/Log.h"
#include "Platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <limits>
#include <pthread.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace orlet {
namespace {

// The epoll tags of the two descriptors that are not clients; client numbers start at 1.
constexpr std::uint64_t wakeTag = 0;
constexpr std::uint64_t listenTag = std::numeric_limits<std::uint64_t>::max();

// A written-out buffer keeps at most this much room for the next replies.
constexpr std::size_t keptOutputCapacity = 65536;

std::system_error posixError(int code, const std::string& what) {
    return std::system_error(code, std::system_category(), what);
}

std::filesystem::filesystem_error pathError(int code, const std::string& what,
                                            const std::filesystem::path& path) {
    return std::filesystem::filesystem_error(what, path,
                                             std::error_code(code, std::system_category()));
}

// One server per socket: the lock beside it is held while listening, so a second copy of the
// program (one with a runtime folder of its own escapes the single-instance check) cannot take
// the socket from the first. The holder's pid is kept in the file for the second one's message.
int acquireLock(const std::string& lockPath, const std::string& socketPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw posixError(errno, "cannot open the socket's lock file " + lockPath);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            qCWarning(logApp(), "Cannot write this process's id into %s: %s", lockPath.c_str(),
                      std::strerror(errno));
        }
        return fd;
    }
    const int error = errno;
    std::array<char, 32> text{};
    const ssize_t count = ::pread(fd, text.data(), text.size() - 1, 0);
    ::close(fd);
    if (error != EWOULDBLOCK) {
        throw posixError(error, "cannot lock " + lockPath);
    }
    std::string holder;
    pid_t pid = 0;
    if (count > 0 && std::from_chars(text.data(), text.data() + count, pid).ec == std::errc() &&
        pid > 0) {
        holder = " (process " + std::to_string(pid) + ")";
    }
    throw posixError(EADDRINUSE, "another copy of Orlet" + holder + " is serving " + socketPath +
                                     "; this one leaves it alone");
}

const char* kindOfFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return "a regular file";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return "a special file";
}

// A socket an earlier run left makes way; anything else at the path is the user's and stays.
void clearSocketPath(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return; // nothing there, or bind says what is wrong
    }
    if (S_ISSOCK(status.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    throw pathError(EEXIST,
                    std::string("found ") + kindOfFile(status.st_mode) +
                        " where the activity socket belongs; it is left alone, move it away",
                    path);
}

} // namespace

ActivityServer::ActivityServer(std::string path, Events events, Identify identify, Clock& clock)
    : ActivityServer(std::move(path), std::move(events), std::move(identify), clock, Limits{}) {}

ActivityServer::ActivityServer(std::string path, Events events, Identify identify, Clock& clock,
                               Limits limits)
    : path_(std::move(path)), events_(std::move(events)),
      identify_(identify ? std::move(identify) : Identify([](pid_t pid) {
          return ClientIdentifier::shared().identify(pid);
      })),
      clock_(clock), limits_(limits), mainContext_(QCoreApplication::instance()) {
    if (mainContext_ == nullptr) {
        throw std::logic_error("ActivityServer needs a QCoreApplication");
    }
}

ActivityServer::~ActivityServer() {
    stop();
}

void ActivityServer::start() {
    if (thread_.joinable()) {
        return;
    }
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = wakeTag;
    if (epollFd_ < 0 || wakeFd_ < 0 || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent)) {
        const int error = errno;
        closeLoop();
        throw posixError(error, "cannot create the server's event loop");
    }
    // A fresh flag per start: callbacks queued before an earlier stop stay dead.
    delivery_ = std::make_shared<Delivery>();
    delivery_->events = events_;
    {
        const std::lock_guard lock(mutex_);
        requests_.clear();
        wakePending_ = false;
        accepting_ = true;
        stopRequested_ = false;
    }
    // The setup runs on the server thread like every other socket operation; start() waits
    // for its outcome.
    std::promise<void> listening;
    std::future<void> outcome = listening.get_future();
    thread_ = std::thread([this, listening = std::move(listening)]() mutable {
        try {
            listen();
        } catch (...) {
            listening.set_exception(std::current_exception());
            return;
        }
        listening.set_value();
        run();
    });
    ::pthread_setname_np(thread_.native_handle(), "orlet.api");
    try {
        outcome.get();
    } catch (...) {
        thread_.join();
        delivery_->live = false;
        {
            const std::lock_guard lock(mutex_);
            accepting_ = false;
        }
        closeLoop();
        throw;
    }
    scheduleIdleCheck();
}

void ActivityServer::stop() {
    if (!thread_.joinable()) {
        return;
    }
    idleCheck_.cancel();
    delivery_->live = false;
    {
        const std::lock_guard lock(mutex_);
        accepting_ = false;
        stopRequested_ = true;
        wake();
    }
    thread_.join();
    closeLoop();
}

void ActivityServer::send(const ActivityMessage& message, int client) {
    enqueue(Request{Request::Kind::send, client, message.line(), 0, 0});
}

void ActivityServer::keepOpen(int client) {
    enqueue(Request{Request::Kind::keepOpen, client, {}, 0, 0});
}

void ActivityServer::scheduleIdleCheck() {
    idleCheck_ = clock_.schedule(limits_.idleCheck, [this] {
        enqueue(Request{Request::Kind::idleCheck, 0, {}, 0, 0});
        scheduleIdleCheck();
    });
}

void ActivityServer::linesTaken(int client, std::size_t lines, std::size_t bytes) {
    enqueue(Request{Request::Kind::taken, client, {}, lines, bytes});
}

// One wake-up stands for every request queued until the server thread takes them.
void ActivityServer::enqueue(Request request) {
    const std::lock_guard lock(mutex_);
    if (!accepting_) {
        return;
    }
    requests_.push_back(std::move(request));
    if (!wakePending_) {
        wakePending_ = true;
        wake();
    }
}

// With mutex_ held, so the descriptor cannot be closed under us.
void ActivityServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void ActivityServer::closeLoop() {
    const std::lock_guard lock(mutex_);
    for (int* fd : {&epollFd_, &wakeFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

template <typename Task> void ActivityServer::post(Task task) {
    QMetaObject::invokeMethod(
        mainContext_,
        [delivery = delivery_, task = std::move(task)]() mutable {
            if (delivery->live) {
                task(*delivery);
            }
        },
        Qt::QueuedConnection);
}

void ActivityServer::listen() {
    if (path_.size() > maxPathBytes) {
        throw posixError(ENAMETOOLONG, "socket path too long");
    }
    // A folder someone else owns could have its socket swapped under us.
    PrivateFolder::prepare(std::filesystem::path(path_).parent_path(),
                           PrivateFolder::Loose::tighten);
    const int lock = acquireLock(lockPath(), path_);
    const auto fail = [lock](int fd, int error, const std::string& what) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::close(lock);
        return posixError(error, what);
    };
    try {
        clearSocketPath(path_);
    } catch (...) {
        ::close(lock);
        throw;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw fail(-1, errno != 0 ? errno : EIO, "socket");
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw fail(fd, errno != 0 ? errno : EADDRINUSE, "bind");
    }
    struct stat status {};
    if (::chmod(path_.c_str(), 0600) != 0 || ::stat(path_.c_str(), &status) != 0) {
        const int error = errno;
        ::unlink(path_.c_str());
        throw fail(fd, error, "cannot restrict the socket file");
    }
    if (::listen(fd, backlog) != 0) {
        const int error = errno;
        ::unlink(path_.c_str());
        throw fail(fd, error, "listen");
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = listenTag;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) {
        const int error = errno;
        ::unlink(path_.c_str());
        throw fail(fd, error, "epoll_ctl");
    }
    listenFd_ = fd;
    lockFd_ = lock;
    socketDevice_ = status.st_dev;
    socketInode_ = status.st_ino;
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    readBuffer_ = std::make_unique<char[]>(readSize);
}

void ActivityServer::run() {
    std::array<epoll_event, 256> ready{};
    for (;;) {
        const int count = ::epoll_wait(epollFd_, ready.data(), static_cast<int>(ready.size()), -1);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            qCWarning(logApp(), "Activity server stopped: %s", std::strerror(errno));
            break;
        }
        for (int i = 0; i < count; ++i) {
            const epoll_event& event = ready[static_cast<std::size_t>(i)];
            if (event.data.u64 == wakeTag) {
                if (handleWake()) {
                    shutDown();
                    return;
                }
                continue;
            }
            if (event.data.u64 == listenTag) {
                acceptPending();
                continue;
            }
            // A client closed earlier in this batch is simply gone: its number is not reused.
            const int number = static_cast<int>(event.data.u64);
            const auto client = clients_.find(number);
            if (client == clients_.end()) {
                continue;
            }
            if ((event.events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0 &&
                client->second.written < client->second.output.size()) {
                flush(client->second);
                updateInterest(number, client->second);
            }
            if ((client->second.interest & EPOLLIN) != 0 &&
                (event.events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0) {
                readAvailable(number);
            }
        }
    }
    shutDown();
}

// Carries out what the other threads asked for, in their order, then reports whether the
// server is to stop: a stop requested after a send leaves the reply written first.
bool ActivityServer::handleWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &count, sizeof count);
    std::vector<Request> requests;
    bool stopping = false;
    {
        const std::lock_guard lock(mutex_);
        requests.swap(requests_);
        wakePending_ = false;
        stopping = stopRequested_;
    }
    // Replies are gathered per client and written once per wake-up.
    std::vector<int> flushDue;
    for (Request& request : requests) {
        handle(request, flushDue);
    }
    for (const int number : flushDue) {
        if (const auto client = clients_.find(number); client != clients_.end()) {
            client->second.flushDue = false;
            flush(client->second);
            updateInterest(number, client->second);
        }
    }
    return stopping;
}

void ActivityServer::handle(Request& request, std::vector<int>& flushDue) {
    if (request.kind == Request::Kind::idleCheck) {
        checkIdle();
        return;
    }
    if (request.kind == Request::Kind::taken) {
        const bool wasFull = allQueuedLines_ >= limits_.allQueuedLines;
        allQueuedLines_ -= std::min(allQueuedLines_, request.lines);
        if (wasFull && allQueuedLines_ < limits_.allQueuedLines) {
            std::vector<int> waiting;
            waiting.swap(waitingForRoom_);
            for (const int number : waiting) {
                if (const auto client = clients_.find(number); client != clients_.end()) {
                    client->second.waitingForRoom = false;
                    updateInterest(number, client->second);
                }
            }
        }
    }
    const auto found = clients_.find(request.client);
    if (found == clients_.end()) {
        return; // gone: its number names nobody else
    }
    Client& client = found->second;
    switch (request.kind) {
    case Request::Kind::send:
        if (client.broken) {
            return;
        }
        client.output += request.bytes;
        if (!client.flushDue) {
            client.flushDue = true;
            flushDue.push_back(request.client);
        }
        break;
    case Request::Kind::taken:
        client.queuedLines -= std::min(client.queuedLines, request.lines);
        client.queuedBytes -= std::min(client.queuedBytes, request.lineBytes);
        updateInterest(request.client, client);
        break;
    case Request::Kind::keepOpen:
        client.keptOpen = true;
        break;
    case Request::Kind::idleCheck:
        break;
    }
}

// Writes as much as the client takes; the rest waits, whole lines behind it, for the socket
// to become writable again.
void ActivityServer::flush(Client& client) {
    while (client.written < client.output.size()) {
        const ssize_t count =
            ::send(client.fd, client.output.data() + client.written,
                   client.output.size() - client.written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            client.written += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // The peer reads no more; its end of stream is noticed on the next read.
        client.broken = true;
        client.written = client.output.size();
    }
    if (client.written == client.output.size()) {
        client.output.clear();
        client.written = 0;
        if (client.output.capacity() > keptOutputCapacity) {
            client.output.shrink_to_fit();
        }
    } else if (client.written >= keptOutputCapacity && client.written * 2 >= client.output.size()) {
        client.output.erase(0, client.written);
        client.written = 0;
    }
}

// Reads a client only while it has room: unsent replies within their limit and the main thread
// not behind with its lines. A client with nothing to ask for leaves the epoll set, so a peer
// that hung up cannot keep the loop spinning while its last lines wait.
bool ActivityServer::hasRoom(const Client& client) const {
    return client.output.size() - client.written <= limits_.unsentBytes &&
           client.queuedLines < limits_.queuedLines && client.queuedBytes < limits_.queuedBytes;
}

bool ActivityServer::updateInterest(int number, Client& client) {
    const std::size_t unsent = client.output.size() - client.written;
    std::uint32_t wanted = 0;
    if (hasRoom(client)) {
        if (allQueuedLines_ < limits_.allQueuedLines) {
            wanted |= EPOLLIN;
        } else if (!client.waitingForRoom) {
            // Armed again in the order they waited: the first to read then is who waited most.
            client.waitingForRoom = true;
            waitingForRoom_.push_back(number);
        }
    }
    if (unsent > 0) {
        wanted |= EPOLLOUT;
    }
    if (wanted == client.interest) {
        return true;
    }
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = static_cast<std::uint64_t>(number);
    const int operation = client.interest == 0 ? EPOLL_CTL_ADD
                          : wanted == 0        ? EPOLL_CTL_DEL
                                               : EPOLL_CTL_MOD;
    if (::epoll_ctl(epollFd_, operation, client.fd, &event) != 0) {
        return false;
    }
    client.interest = wanted;
    return true;
}

void ActivityServer::acceptPending() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        // Out of descriptors, a waiting connection keeps the listener readable for ever: take
        // it with the spare descriptor and drop it rather than spin.
        if ((errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
            qCWarning(logApp(), "Activity server is out of file descriptors; refusing a client");
            ::close(spareFd_);
            const int refused = ::accept(listenFd_, nullptr, nullptr);
            if (refused >= 0) {
                ::close(refused);
            }
            spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (refused >= 0) {
                continue;
            }
        }
        return;
    }
}

void ActivityServer::admit(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool credentials =
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer;
    // The folder and the file mode already keep others out; this check still holds should either
    // be loosened by hand.
    if (credentials && peer.uid != ::geteuid()) {
        qCWarning(logApp(), "Refused an activity client of user %u",
                  static_cast<unsigned>(peer.uid));
        ::close(fd);
        return;
    }
    // One process cannot take every descriptor: past its share, a connection gets one error
    // line and is closed. Peers whose pid is unknown share one count.
    const pid_t process = credentials && peer.pid >= 1 ? peer.pid : 0;
    Process& owner = processes_[process];
    if (owner.connections >= limits_.connectionsPerProcess) {
        if (!owner.warned) {
            owner.warned = true;
            qCWarning(logApp(), "Refused an activity client of process %d: it has %zu open already",
                      static_cast<int>(process), owner.connections);
        }
        ActivityMessage refusal("error");
        refusal.message = "too many connections from this process";
        const std::string line = refusal.line();
        [[maybe_unused]] const ssize_t written =
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        return;
    }
    ClientIdentity identity = ClientIdentity::unknown();
    if (process >= 1) {
        try {
            identity = identify_(process);
        } catch (const std::exception& error) {
            qCWarning(logApp(), "Cannot identify process %d: %s", static_cast<int>(process),
                      error.what());
        }
    }
    const int number = newClientNumber();
    Client& client = clients_[number];
    client.fd = fd;
    client.process = process;
    ++owner.connections;
    if (!updateInterest(number, client)) {
        closeClient(number, false);
        return;
    }
    post([number, identity = std::move(identity)](Delivery& delivery) mutable {
        if (delivery.events.connected) {
            delivery.events.connected(number, std::move(identity));
        }
    });
}

int ActivityServer::newClientNumber() {
    for (;;) {
        const int number = nextClient_;
        nextClient_ = nextClient_ == INT_MAX ? 1 : nextClient_ + 1;
        if (!clients_.contains(number)) {
            return number;
        }
    }
}

void ActivityServer::readAvailable(int number) {
    const auto found = clients_.find(number);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    // Other clients may have filled the main thread's queue since this one was last asked.
    if (!hasRoom(client) || allQueuedLines_ >= limits_.allQueuedLines) {
        updateInterest(number, client);
        return;
    }
    // While clients wait for room, smaller reads give each of them its turn sooner.
    const std::size_t size = waitingForRoom_.empty() ? readSize : sharedReadSize;
    const ssize_t count = ::read(client.fd, readBuffer_.get(), size);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (count <= 0) {
        closeClient(number, true);
        return;
    }
    client.heard = true;
    std::string& pending = client.input;
    std::string_view chunk(readBuffer_.get(), static_cast<std::size_t>(count));
    std::vector<std::string> lines;
    std::size_t feed = chunk.find('\n');
    if (feed != std::string_view::npos) {
        // The first line finishes what earlier reads left; the others lie wholly in this chunk.
        pending.append(chunk.substr(0, feed));
        if (!pending.empty()) {
            lines.push_back(std::move(pending));
        }
        pending = std::string();
        for (std::size_t begin = feed + 1;; begin = feed + 1) {
            feed = chunk.find('\n', begin);
            if (feed == std::string_view::npos) {
                chunk.remove_prefix(begin);
                break;
            }
            if (feed > begin) {
                lines.emplace_back(chunk.substr(begin, feed - begin));
            }
        }
    }
    pending.append(chunk);
    if (pending.size() > maxBufferedBytes) {
        closeClient(number, true);
        return;
    }
    if (lines.empty()) {
        return;
    }
    std::size_t bytes = 0;
    for (const std::string& line : lines) {
        bytes += line.size();
    }
    client.queuedLines += lines.size();
    client.queuedBytes += bytes;
    allQueuedLines_ += lines.size();
    updateInterest(number, client);
    // Every line of one read in one task: the main thread wakes once per read, not per line.
    post([this, number, bytes, lines = std::move(lines)](Delivery& delivery) mutable {
        for (std::string& line : lines) {
            if (!delivery.live) {
                return; // a callback stopped the server
            }
            if (delivery.events.received) {
                delivery.events.received(number, std::move(line));
            }
        }
        // Still live, so still there: the server is stopped and destroyed only on this thread.
        if (delivery.live) {
            linesTaken(number, lines.size(), bytes);
        }
    });
}

void ActivityServer::closeClient(int number, bool notify) {
    const auto found = clients_.find(number);
    if (found == clients_.end()) {
        return;
    }
    ::close(found->second.fd);
    if (const auto owner = processes_.find(found->second.process);
        owner != processes_.end() && --owner->second.connections == 0) {
        processes_.erase(owner);
    }
    clients_.erase(found);
    if (notify) {
        post([number](Delivery& delivery) {
            if (delivery.events.disconnected) {
                delivery.events.disconnected(number);
            }
        });
    }
}

// A connection that sent nothing for long is let go, unless it stays open on purpose: idle
// connections would otherwise hold descriptors for ever.
void ActivityServer::checkIdle() {
    std::vector<int> quiet;
    for (auto& [number, client] : clients_) {
        if (client.keptOpen) {
            continue;
        }
        if (client.heard) {
            client.heard = false;
            client.quietChecks = 0;
        } else if (++client.quietChecks >= limits_.idleChecks) {
            quiet.push_back(number);
        }
    }
    if (!quiet.empty()) {
        qCInfo(logApp(), "Closed %zu activity clients that sent nothing for a long time",
               quiet.size());
    }
    for (const int number : quiet) {
        closeClient(number, true);
    }
}

void ActivityServer::shutDown() {
    for (auto& [number, client] : clients_) {
        ::close(client.fd);
    }
    clients_.clear();
    processes_.clear();
    allQueuedLines_ = 0;
    waitingForRoom_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    // Only our own socket: should anything else stand at the path by now, it stays.
    struct stat status {};
    if (::stat(path_.c_str(), &status) == 0 && status.st_dev == socketDevice_ &&
        status.st_ino == socketInode_) {
        ::unlink(path_.c_str());
    }
    // The lock goes last, once the path is free for the next copy.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (spareFd_ >= 0) {
        ::close(spareFd_);
        spareFd_ = -1;
    }
    readBuffer_.reset();
}

} // namespace orlet
