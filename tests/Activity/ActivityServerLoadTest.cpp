/*
 * Drives one ActivityServer with 500 well-behaved clients spread over ten writer threads, plus one
 * client that trickles a single line a byte at a time and one that streams random bytes with no
 * line feed, all from this one process. The received callback splits traffic: lines whose id
 * starts with "load-" go to GoodTraffic, which checks order per server descriptor, and everything
 * else goes to otherLines. Once every good line is accounted for, the test samples whether the
 * slow client is still sending and whether any other line arrived. It then sets one atomic flag
 * that lets every thread finish and close, and waits for all 502 disconnects.
 */
#include "Activity/ActivityServer.h"
#include "ActivityTestSupport.h"
#include "TemporaryDirectory.h"

#include <atomic>
#include <charconv>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unordered_map>

namespace orlet {
namespace {

using test::processUntil;
using test::TestClient;

// 500 clients × 200 lines gives the 100000 good lines the wait counts. 500 is split evenly over
// the threads, 50 consecutive ids each.
constexpr int kGoodClients = 500;
constexpr int kLinesPerClient = 200;
constexpr int kWriterThreads = 10;
// Both misbehaving clients stay below the one-mebibyte limit: they are slow, not over-long.
constexpr std::size_t kMisbehaviourCap = 900 * 1024;

// The id carries the client number and the step carries the sequence. For example, goodLine(3, 7)
// holds "id":"load-3" and "step":"Step 7: editing ...", and numberAfter reads both back.
std::string goodLine(int client, int sequence) {
    return R"({"id":"load-)" + std::to_string(client) + R"(","state":"running","step":"Step )" +
           std::to_string(sequence) +
           R"(: editing src/Module.cpp","type":"activity.update","v":1})" + "\n";
}

// The number after `marker` in `line`, or -1.
int numberAfter(std::string_view line, std::string_view marker) {
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos) {
        return -1;
    }
    // from_chars leaves value untouched when no digit follows the marker, so a marker followed by
    // a letter still gives -1.
    int value = -1;
    std::from_chars(line.data() + at + marker.size(), line.data() + line.size(), value);
    return value;
}

// Each server-side stream must carry one client's lines, in order, each once.
struct GoodTraffic {
    // client is the id first seen on a descriptor; next is the sequence the next line on it must
    // carry.
    struct Stream {
        int client = -1;
        int next = 0;
    };
    // Keyed by the descriptor the server reports, not by client id.
    std::unordered_map<int, Stream> streams;
    std::vector<int> perClient = std::vector<int>(kGoodClients, 0);
    int total = 0;
    // Lines rejected by add. They count toward the wait's total, so the wait ends even when lines
    // go astray.
    int misplaced = 0;

    void add(int fd, std::string_view line) {
        const int client = numberAfter(line, "\"id\":\"load-");
        const int sequence = numberAfter(line, "\"step\":\"Step ");
        // operator[] makes a fresh stream on a descriptor's first line, which then adopts that
        // line's client id.
        Stream& stream = streams[fd];
        if (stream.client == -1) {
            stream.client = client;
        }
        // Rejects an unparsable or out-of-range id, another client's line on this descriptor, and
        // a skipped or repeated sequence. For example, a stream at next = 5 that receives "Step 6"
        // counts one misplaced line and stays at 5, so its later lines are misplaced too.
        if (client < 0 || client >= kGoodClients || client != stream.client ||
            sequence != stream.next) {
            ++misplaced;
            return;
        }
        ++stream.next;
        ++perClient[static_cast<std::size_t>(client)];
        ++total;
    }
};

// Raises the soft limit toward the hard limit when it is too low, and reports false if even the
// hard limit falls short.
bool enoughDescriptors(rlim_t needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur >= needed) {
        return true;
    }
    limit.rlim_cur = std::min(needed, limit.rlim_max);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= needed;
}

// Needs 2 × 502 + 128 = 1132 descriptors, since client and server ends of each connection are both
// open here.
TEST(ActivityServerLoad, SlowAndBrokenClientsDelayNobody) {
    // Both ends of every connection live in this process.
    if (!enoughDescriptors(2 * (kGoodClients + 2) + 128)) {
        GTEST_SKIP() << "too few file descriptors allowed";
    }
    test::TemporaryDirectory directory;
    const std::string path = (directory.path() / "Orlet" / "orlet.sock").string();

    // Every client of this test lives in this one process.
    ActivityServer::Limits limits;
    // 500 good clients, the slow one and the garbage one all share this process's id, so a smaller
    // per-process share would refuse some of them.
    limits.connectionsPerProcess = kGoodClients + 2;

    GoodTraffic good;
    std::vector<std::string> otherLines;
    int connected = 0;
    std::vector<int> disconnected;
    ActivityServer server(
        path,
        {[&](int, ClientIdentity) { ++connected; },
         [&](int fd, std::string line) {
             if (line.starts_with(R"({"id":"load-)")) {
                 good.add(fd, line);
             } else {
                 otherLines.push_back(std::move(line));
             }
         },
         [&](int fd) { disconnected.push_back(fd); }},
        [](pid_t) {
            // Every connection gets the same identity, whatever its pid.
            return ClientIdentity{"org.example.Load", "Load", std::nullopt};
        },
        Clock::shared(), limits);
    server.start();

    // One flag ends the slow and garbage loops early and lets every thread go on to close its
    // clients.
    std::atomic<bool> release = false;
    const auto waitForRelease = [&] { release.wait(false); };

    // One byte per read: each byte goes out only once the server has taken the one before.
    const std::string slowPrefix = R"({"id":"slow","type":"activity.update","step":")";
    // Counts the filler bytes sent, so the final check can rebuild the slow line exactly.
    std::atomic<std::size_t> slowFiller = 0;
    std::atomic<bool> slowStopped = false;
    std::thread slow([&] {
        TestClient client(path);
        for (const char byte : slowPrefix) {
            client.write(std::string_view(&byte, 1));
            client.waitUntilRead();
        }
        // The filler stops at release or at 900 KiB, below the server's one-mebibyte limit, so the
        // server never drops this client.
        while (!release && slowFiller < kMisbehaviourCap) {
            client.write("a");
            client.waitUntilRead();
            ++slowFiller;
        }
        // If this is still false when the good lines are done, the slow client was still sending
        // throughout.
        slowStopped = true;
        waitForRelease();
        client.write("\"}\n");
        client.waitUntilRead();
    });

    std::thread garbage([&] {
        TestClient client(path);
        // A fixed seed gives the same garbage on every run.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(0, 254);
        std::string chunk(4096, '\0');
        for (std::size_t sent = 0; !release && sent < kMisbehaviourCap; sent += chunk.size()) {
            for (char& c : chunk) {
                const int value = byte(random);
                // Maps 0..254 onto 0..255 without 10: 9 stays 9, 10 becomes 11, and 254 becomes
                // 255.
                c = static_cast<char>(value >= '\n' ? value + 1 : value); // never a line feed
            }
            client.write(chunk);
            client.waitUntilRead();
        }
        waitForRelease();
    });

    std::vector<std::thread> writers;
    for (int thread = 0; thread < kWriterThreads; ++thread) {
        writers.emplace_back([&, thread] {
            std::vector<std::unique_ptr<TestClient>> clients;
            // Thread 3, for example, owns ids 150 to 199.
            const int first = thread * (kGoodClients / kWriterThreads);
            for (int i = 0; i < kGoodClients / kWriterThreads; ++i) {
                clients.push_back(std::make_unique<TestClient>(path));
            }
            // Sequence is the outer loop, so each thread interleaves its 50 clients line by line.
            for (int sequence = 0; sequence < kLinesPerClient; ++sequence) {
                for (std::size_t i = 0; i < clients.size(); ++i) {
                    clients[i]->write(goodLine(first + static_cast<int>(i), sequence));
                }
            }
            // Clients stay open until release, so no disconnect happens before the checks.
            waitForRelease();
        });
    }

    const bool allGood =
        processUntil([&] { return good.total + good.misplaced == kGoodClients * kLinesPerClient; },
                     std::chrono::seconds(60));
    // Sampled before release, which would end the slow loop.
    const bool slowWasStillTrickling = !slowStopped;
    const std::size_t garbageSeen = otherLines.size();
    release = true;
    // Wakes threads blocked in release.wait(false).
    release.notify_all();
    slow.join();
    garbage.join();
    for (std::thread& writer : writers) {
        writer.join();
    }

    EXPECT_TRUE(allGood) << good.total << " good lines arrived";
    EXPECT_TRUE(slowWasStillTrickling) << "the slow client had finished before the others";
    EXPECT_EQ(garbageSeen, 0u) << "a line arrived from a client that sent no line feed";
    EXPECT_EQ(good.misplaced, 0);
    // Exactly 500 distinct descriptors carried good lines, one per client.
    EXPECT_EQ(good.streams.size(), static_cast<std::size_t>(kGoodClients));
    for (int client = 0; client < kGoodClients; ++client) {
        ASSERT_EQ(good.perClient[static_cast<std::size_t>(client)], kLinesPerClient)
            << "client " << client;
    }

    // Everybody has closed: the slow line arrives whole, then every client is let go.
    ASSERT_TRUE(processUntil(
        [&] { return disconnected.size() == static_cast<std::size_t>(kGoodClients + 2); },
        std::chrono::seconds(30)));
    // Checked only after every client has gone, so late connections are counted too.
    EXPECT_EQ(connected, kGoodClients + 2);
    // The only non-good line is the slow one: the prefix, slowFiller 'a' bytes, then "}, without
    // its line feed.
    EXPECT_EQ(otherLines,
              std::vector<std::string>{slowPrefix + std::string(slowFiller, 'a') + "\"}"});
}

} // namespace
} // namespace orlet
