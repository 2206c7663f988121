// Lines per second through the socket server and the activity center together: clients of an
// allowed application stream realistic activity updates, each closed by a ping whose pong
// proves every line before it was applied.
#include "Activity/ActivityCenter.h"
#include "Activity/SocketTransport.h"
#include "Platform/DefaultsStore.h"
#include "Platform/SystemClock.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using namespace orlet;

// Says yes at once to every approval request, so the first message from the application never
// waits on a person.
class Allow : public ApprovalPrompt {
public:
    void ask(const Request&, std::function<void(bool)> answer) override { answer(true); }
};

// Measures CPU time of the calling thread only; called from main, which runs the event loop, it
// leaves out the client threads.
double mainThreadSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so sun_path ends in a zero when the path is shorter than the field.
    std::memcpy(address.sun_path, path.data(), path.size());
    // Any failed connect ends the whole bench with status 1.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

// Writes everything, then reads until `pongs` pong lines came back.
void client(const std::string& path, const std::string& stream, int pongs) {
    const int fd = connectTo(path);
    std::size_t written = 0;
    // send may write less than asked, so the loop resumes at the offset; MSG_NOSIGNAL turns a
    // closed peer into an error rather than SIGPIPE.
    while (written < stream.size()) {
        const ssize_t n =
            ::send(fd, stream.data() + written, stream.size() - written, MSG_NOSIGNAL);
        if (n <= 0) {
            std::exit(1);
        }
        written += static_cast<std::size_t>(n);
    }
    std::string got;
    int seen = 0;
    char buffer[65536];
    while (seen < pongs) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            std::exit(1);
        }
        got.append(buffer, static_cast<std::size_t>(n));
        // Each found pong is counted and erased through its last byte, so a pong split across two
        // reads, "po" then "ng", stays in got until whole.
        for (std::size_t at; (at = got.find("pong")) != std::string::npos; got.erase(0, at + 4)) {
            ++seen;
        }
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    // Debug output is turned off so that logging does not weigh on the measured rate.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brambleowl.orlet.*.debug=false"));
    QCoreApplication application(argc, argv);
    const test::TemporaryDirectory folder;
    SystemClock clock;
    Allow prompt;
    DefaultsStore defaults(QString::fromStdString((folder.path() / "defaults.json").string()));
    const std::string path = (folder.path() / "orlet.sock").string();
    // The center gets a real SocketTransport on a socket inside the temporary folder, and a sink
    // that drops every transient activity.
    ActivityCenter center({clock,
                           defaults,
                           prompt,
                           [](const TransientActivity&) {},
                           [](const std::string& socket, ActivityTransport::Events events) {
                               return std::make_unique<SocketTransport>(socket, std::move(events));
                           },
                           path,
                           {}});
    center.start();

    constexpr int clients = 8;
    // Each client sends 1 start, 25,000 updates and 1 ping, which makes 25,002 lines.
    constexpr int linesPerClient = 25'000;
    std::vector<std::string> streams(clients);
    for (int c = 0; c < clients; ++c) {
        const std::string id = "agent-" + std::to_string(c);
        std::string& stream = streams[c];
        stream +=
            R"({"type":"activity.start","kind":"agent","title":"Claude","subtitle":"orlet","id":")" +
            id + "\"}\n";
        for (int i = 0; i < linesPerClient; ++i) {
            stream += R"({"id":")" + id + R"(","state":"running","step":"Editing file )" +
                      std::to_string(i) + R"(.cpp","ttl":1800,"type":"activity.update","v":1})" +
                      "\n";
        }
        stream += "{\"type\":\"ping\"}\n";
    }

    // The first message asks once; get that out of the way.
    std::thread warmUp(client, path, std::string("{\"type\":\"ping\"}\n"), 1);
    // The center's work runs on this thread, so events must be processed until the warm-up
    // approval has recorded the application.
    while (center.knownApps().empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    while (warmUp.joinable()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        warmUp.join();
    }

    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int c = 0; c < clients; ++c) {
        // c is captured by value because the loop variable changes; streams and done are shared by
        // reference.
        threads.emplace_back([&, c] {
            client(path, streams[c], 1);
            ++done;
        });
    }
    // The server reads and the center applies lines only while this thread runs events, so the
    // loop runs until every client has its pong.
    while (done.load() < clients) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Time is read before joining, so thread teardown is not counted.
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    for (std::thread& thread : threads) {
        thread.join();
    }
    // This counts every line sent: 8 × 25,002 = 200,016.
    const double lines = static_cast<double>(clients) * (linesPerClient + 2);
    std::printf("server + center: %d clients x %d activity updates: %.0f lines/s (%.2f s)\n",
                clients, linesPerClient, lines / seconds, seconds);

    // One client starting a flood of distinct activities: each start must cost what the first
    // did, and the application keeps only the newest few.
    constexpr int starts = 100'000;
    std::string flood;
    // Every id is distinct, so each line starts a new activity instead of updating one.
    for (int i = 0; i < starts; ++i) {
        flood += R"({"type":"activity.start","id":"job-)" + std::to_string(i) +
                 R"(","title":"Job )" + std::to_string(i) + "\"}\n";
    }
    flood += "{\"type\":\"ping\"}\n";
    timer.restart();
    // The client thread sends while the main thread applies lines, so the main thread's CPU is
    // read apart from wall time.
    const double mainBefore = mainThreadSeconds();
    std::atomic<bool> answered{false};
    std::thread flooder([&] {
        client(path, flood, 1);
        answered = true;
    });
    while (!answered.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    flooder.join();
    // active().size() shows how many of the 100,000 starts the center still holds.
    std::printf("server + center: %d starts (%.1f MB) answered in %.2f s (main thread %.2f s), "
                "%zu active\n",
                starts, static_cast<double>(flood.size()) / 1e6,
                static_cast<double>(timer.nsecsElapsed()) / 1e9, mainThreadSeconds() - mainBefore,
                center.active().size());
    center.stop();
    return 0;
}
