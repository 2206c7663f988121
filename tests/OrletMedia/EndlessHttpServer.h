#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orlet::test {

// An HTTP/1.1 server on 127.0.0.1 that answers every request with a chunked body that never
// ends, written as fast as the client takes it, except for the paths given a fixed body (sent as
// the whole response when it starts with "HTTP/"). Runs on a thread of its own, so a test can
// wait on another process meanwhile.
class EndlessHttpServer {
public:
    explicit EndlessHttpServer(std::map<std::string, std::string> fixed = {});
    ~EndlessHttpServer();
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    // http://127.0.0.1:<port><path>
    std::string url(const std::string& path) const;
    // Paths asked for, in order.
    std::vector<std::string> requests() const;
    // Connections the client has not closed yet.
    int openConnections() const { return open_.load(); }

private:
    struct Connection;

    void serve();

    std::map<std::string, std::string> fixed_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<int> open_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace orlet::test
