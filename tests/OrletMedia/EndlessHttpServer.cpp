/*
 * Serves HTTP on a loopback port from one background thread running a single poll loop. The
 * constructor opens the listener and a wake pipe and starts serve. The destructor writes to the
 * pipe to end that loop, then joins. Each connection reads a request up to the blank line, records
 * its path under the mutex, and then either streams endless chunks or sends one fixed response and
 * closes. The open_ counter follows accepts and closes for openConnections.
 */
#include "EndlessHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace orlet::test {

// request gathers bytes until the header block ends; out holds bytes not yet sent; answered flips
// once the headers are read, and endless marks paths absent from fixed_.
struct EndlessHttpServer::Connection {
    int fd = -1;
    std::string request;
    std::string out; // still to send
    bool endless = false;
    bool answered = false;
};

namespace {

// One chunk of the endless body, framed.
const std::string chunk = [] {
    // 64 KiB of x framed as one chunk: the size line is 65536 in hex, "10000\r\n", then the data
    // and a closing CRLF.
    const std::string data(64 * 1024, 'x');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}();

} // namespace

EndlessHttpServer::EndlessHttpServer(std::map<std::string, std::string> fixed)
    : fixed_(std::move(fixed)) {
    // The address is zeroed, so the port is 0 and the kernel picks a free one, which getsockname
    // then reads back into port_.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, so serve sees the listener, the pipe and port_ already set.
    thread_ = std::thread([this] { serve(); });
}

EndlessHttpServer::~EndlessHttpServer() {
    const char stop = 0;
    // Any byte makes the pipe readable, which is all serve checks; the write is retried only if a
    // signal interrupts it.
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // Joining before closing the descriptors keeps serve from polling a closed or reused one.
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(listener_);
}

std::string EndlessHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> EndlessHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void EndlessHttpServer::serve() {
    std::list<Connection> connections;
    for (;;) {
        // Rebuilt every pass: slot 0 is the wake pipe, slot 1 the listener, and slot 2 onward
        // follow the list order of connections.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Connection& connection : connections) {
            // Ask for POLLOUT only once answered with something to send; before that, POLLIN to
            // read the request.
            const bool writing = connection.endless || !connection.out.empty();
            fds.push_back({connection.fd,
                           static_cast<short>(connection.answered && writing ? POLLOUT : POLLIN),
                           0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        // Any event on the wake pipe stops serving at once, even with connections still open.
        if (fds[0].revents != 0) {
            break;
        }
        std::size_t index = 2;
        for (auto connection = connections.begin(); connection != connections.end(); ++index) {
            bool closed = false;
            const short events = fds[index].revents;
            if (events & (POLLERR | POLLHUP)) {
                closed = true;
            } else if (!connection->answered && (events & POLLIN)) {
                char buffer[4096];
                const ssize_t count = ::read(connection->fd, buffer, sizeof buffer);
                closed = count <= 0;
                connection->request.append(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
                const std::size_t end = connection->request.find("\r\n\r\n");
                if (!closed && end != std::string::npos) {
                    // The path lies between the first two spaces, so "GET /a.png HTTP/1.1" gives
                    // "/a.png".
                    const std::size_t start = connection->request.find(' ') + 1;
                    const std::string path = connection->request.substr(
                        start, connection->request.find(' ', start) - start);
                    {
                        const std::lock_guard lock(mutex_);
                        requests_.push_back(path);
                    }
                    const auto body = fixed_.find(path);
                    connection->answered = true;
                    connection->endless = body == fixed_.end();
                    if (connection->endless) {
                        connection->out = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                          "Transfer-Encoding: chunked\r\n\r\n";
                    } else if (body->second.starts_with("HTTP/")) {
                        connection->out = body->second;
                    } else {
                        connection->out =
                            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                            std::to_string(body->second.size()) + "\r\nConnection: close\r\n\r\n" +
                            body->second;
                    }
                }
            } else if (connection->answered && (events & POLLOUT)) {
                // Only an endless connection gets here with nothing queued, since a fixed one
                // closes once its bytes are gone; it is refilled with a fresh chunk.
                if (connection->out.empty()) {
                    connection->out = chunk;
                }
                // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that
                // would end the test process.
                const ssize_t count = ::send(connection->fd, connection->out.data(),
                                             connection->out.size(), MSG_NOSIGNAL);
                // EAGAIN and EINTR just wait for the next poll; partial sends leave the rest
                // queued in out.
                if (count < 0 && errno != EAGAIN && errno != EINTR) {
                    closed = true;
                } else if (count > 0) {
                    connection->out.erase(0, static_cast<std::size_t>(count));
                }
                // A fixed body ends the connection, as its header said.
                closed = closed || (!connection->endless && connection->out.empty());
            } else if (connection->answered && (events & POLLIN)) {
                char buffer[256];
                closed = ::read(connection->fd, buffer, sizeof buffer) <= 0;
            }
            if (closed) {
                ::close(connection->fd);
                // erase hands back the next connection, while the loop still advances index, so
                // the slots stay aligned.
                connection = connections.erase(connection);
                --open_;
            } else {
                ++connection;
            }
        }
        // New connections last, so the ones polled above line up with their results.
        if (fds[1].revents & POLLIN) {
            // Accepts until the nonblocking listener fails, which takes every connection that is
            // waiting.
            for (int fd; (fd = ::accept4(listener_, nullptr, nullptr,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                connections.emplace_back().fd = fd;
                ++open_;
            }
        }
    }
    for (const Connection& connection : connections) {
        ::close(connection.fd);
    }
}

} // namespace orlet::test
