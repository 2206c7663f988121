/*
 * Test helpers for the activity server. MainThreadTasks counts the queued calls the main thread
 * dispatches. Recorder builds the three callbacks handed to the server; each callback logs its
 * kind in `order`, notes whether it ran off the application thread, and stores what arrived, with
 * each line stamped by the current task count. TestClient is a blocking Unix-socket client. Its
 * reads go through one private buffer, so bytes that readLine has not yet returned stay available
 * to later readLine and waitForEndOfStream calls.
 */
#pragma once

#include "Activity/ActivityServer.h"
#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <linux/sockios.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orlet::test {

// Counts the tasks the main thread runs for queued calls.
class MainThreadTasks : public QObject {
public:
    // A filter on the application instance sees events sent to every object, so every queued call
    // the main thread runs passes through here. A QCoreApplication must already exist.
    MainThreadTasks() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) {
            ++count;
        }
        // Returning false lets every event go on to its target; the filter only counts.
        return false;
    }
};

// Everything the server reported, as it arrived.
struct Recorder {
    struct Line {
        int fd;
        std::string text;
        int task; ///< the main-thread task that delivered it
    };

    std::vector<std::pair<int, ClientIdentity>> connected;
    std::vector<Line> lines;
    std::vector<int> disconnected;
    std::vector<std::string> order; ///< "connected", "received", "disconnected"
    // Counts callbacks that ran on any thread other than the application's.
    int offMainThread = 0;
    // While null, every recorded line gets task 0.
    const MainThreadTasks* tasks = nullptr;

    ActivityServer::Events events() {
        const auto note = [this](const char* what) {
            order.emplace_back(what);
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                ++offMainThread;
            }
        };
        // The callbacks come in the order connected, received, disconnected. Each captures `this`,
        // so the Recorder must outlive whatever holds them.
        return {[this, note](int fd, ClientIdentity identity) {
                    note("connected");
                    connected.emplace_back(fd, std::move(identity));
                },
                [this, note](int fd, std::string line) {
                    note("received");
                    lines.push_back({fd, std::move(line), tasks != nullptr ? tasks->count : 0});
                },
                [this, note](int fd) {
                    note("disconnected");
                    disconnected.push_back(fd);
                }};
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& line : lines) {
            out.push_back(line.text);
        }
        return out;
    }
};

// A blocking client socket, as the command-line helper uses.
class TestClient {
public:
    explicit TestClient(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying stops one byte short of sun_path, so the zero-filled address always keeps a
        // terminating NUL; a longer path is cut short.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // errno is saved before close() can change it; fd_ becomes -1, so isConnected()
            // reports false.
            error_ = errno;
            close();
        }
    }
    ~TestClient() { close(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool isConnected() const { return fd_ >= 0; }
    int connectError() const { return error_; }
    int fd() const { return fd_; }

    // Everything, unless the server has closed the connection.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE, so write() returns false.
            const ssize_t written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // Until the server has read every byte written so far, so the next write reaches it in a
    // read of its own.
    bool waitUntilRead(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int unread = 0;
            // SIOCOUTQ gives the bytes still queued on this socket that the peer has not consumed.
            // A failing ioctl also ends the wait with true.
            if (::ioctl(fd_, SIOCOUTQ, &unread) != 0 || unread == 0) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    // One line with its feed; none at end of stream or when nothing comes in time.
    std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Bytes after the first feed stay in input_ for the next call.
            if (const std::size_t feed = input_.find('\n'); feed != std::string::npos) {
                std::string line = input_.substr(0, feed + 1);
                input_.erase(0, feed + 1);
                return line;
            }
            if (!readSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // True when the server closed the connection in time.
    bool waitForEndOfStream(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Reads and buffers until readSome fails by timeout, end of stream or error. Data read on
        // the way stays in input_.
        while (readSome(deadline)) {
        }
        return endOfStream_;
    }

    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLIN, 0};
        // With no time left, this returns false without polling. poll also reports readable at
        // hang-up, so the read below then sees 0.
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            return false;
        }
        char buffer[4096];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count <= 0) {
            // A reset counts as end of stream, like a zero-byte read. Any other error leaves the
            // flag false.
            endOfStream_ = count == 0 || errno == ECONNRESET;
            return false;
        }
        input_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    int fd_;
    int error_ = 0;
    std::string input_;
    bool endOfStream_ = false;
};

} // namespace orlet::test
