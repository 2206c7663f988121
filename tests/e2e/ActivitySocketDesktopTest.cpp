// The application's activity socket against local programs that misbehave: a client that floods
// and never reads, thousands of idle clients under a low descriptor limit, a second copy with a
// runtime folder of its own, and text that would forge log lines.
#include "../Activity/ActivityTestSupport.h"
#include "Activity/ClientIdentifier.h"
#include "OrletHome.h"
#include "Platform/DefaultsStore.h"
#include "XDesktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace orlet::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The pong is built with ActivityMessage, so the expected line matches the program's exact
// serialization.
const std::string kPing = "{\"type\":\"ping\"}\n";
const std::string kPong = ActivityMessage("pong").line();

// A field of /proc/<pid>/status ("VmRSS", "VmHWM") in KiB; 0 when it cannot be read.
std::size_t statusKiB(pid_t pid, const std::string& field) {
    // A line such as "VmRSS:   12345 kB" yields 12345, because stoul skips the spaces after the
    // colon and stops at " kB".
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stoul(line.substr(field.size() + 1));
        }
    }
    return 0;
}

std::size_t openDescriptors(pid_t pid) {
    std::error_code error;
    const std::filesystem::directory_iterator entries("/proc/" + std::to_string(pid) + "/fd",
                                                      error);
    // Each entry of /proc/<pid>/fd is one open descriptor; 0 when the directory cannot be read,
    // for example once the process is gone.
    return error ? 0 : static_cast<std::size_t>(std::distance(entries, {}));
}

// The soft and hard limits on open files of a process, as /proc shows them.
std::pair<std::string, std::string> fileLimits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.starts_with("Max open files")) {
            // A line "Max open files  1024  4096  files" yields the first two fields after the
            // label, {"1024", "4096"}; an empty pair when the line is missing.
            std::istringstream fields(line.substr(std::string("Max open files").size()));
            std::string soft, hard;
            fields >> soft >> hard;
            return {soft, hard};
        }
    }
    return {};
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own bookkeeping, and a program that runs several times slower.
constexpr int sanitizerScale = 5;
#else
// Multiplies the memory and latency bounds in the flood test.
constexpr int sanitizerScale = 1;
#endif

double milliseconds(Steady::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The time from connecting to the pong; none when no pong came within two seconds.
std::optional<Steady::duration> timedPing(const std::string& socket) {
    // The timer starts before connecting, so connection setup counts toward the measured time.
    const Steady::time_point start = Steady::now();
    TestClient client(socket);
    if (!client.isConnected() || !client.write(kPing) || client.readLine(2s) != kPong) {
        return std::nullopt;
    }
    return Steady::now() - start;
}

class ActivitySocketDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = XDesktop::missingTools(false)) {
            GTEST_SKIP() << "no Xvfb: " << *missing;
        }
        // Each test gets its own 1440×900 display, and the allow entry is stored before any test
        // starts the program.
        desktop_ = XDesktop::startXvfb(1440, 900);
        allowThisProcess();
    }

    // This test stands in for the user who allowed it earlier: its own connections are
    // answered, not held for approval.
    void allowThisProcess() const {
        // Identifies this test process the way the program identifies a connecting client, then
        // stores it as allowed in activity.apps as a compact JSON string.
        const ClientIdentity self = ClientIdentifier::shared().identify(::getpid());
        const std::filesystem::path config = home_.path() / "config" / "orlet";
        std::filesystem::create_directories(config);
        DefaultsStore store(QString::fromStdString((config / "defaults.json").string()));
        const QJsonArray apps{QJsonObject{{"id", QString::fromStdString(self.id)},
                                          {"name", QStringLiteral("Tests")},
                                          {"allowed", true}}};
        store.set(QStringLiteral("activity.apps"),
                  QJsonDocument(apps).toJson(QJsonDocument::Compact));
    }

    std::string socket() const { return home_.apiSocket().string(); }

    // The program as OrletHome starts it, behind `prefix` (a shell that sets limits first).
    std::unique_ptr<BackgroundProcess> start(std::vector<std::string> prefix = {},
                                             const Environment& extra = {}) const {
        Environment environment = home_.environment();
        // Extra entries override the home's environment key by key.
        for (const auto& [key, value] : extra) {
            environment[key] = value;
        }
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["ORLET_REPORT_STARTUP"] = "1";
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory is held back for a while under the sanitizer; little, so growth shows.
        std::string& options = environment["ASAN_OPTIONS"];
        // Appends to any existing sanitizer options, with a colon only when some are already set.
        options += (options.empty() ? "" : ":") + std::string("quarantine_size_mb=4");
#endif
        // The program path goes last, so a shell prefix receives it as $0 and execs it.
        prefix.push_back(ORLET_APP_PATH);
        return desktop_->launch(prefix, environment);
    }

    bool waitForListening(BackgroundProcess& orlet) const {
        // Waits for the listening line naming this home's socket, then for the first frame.
        return orlet.waitForErr("API listening on " + socket()) &&
               orlet.waitForErr("first frame after");
    }

    std::unique_ptr<XDesktop> desktop_;
    OrletHome home_;
};

TEST_F(ActivitySocketDesktop, AClientThatFloodsAndNeverReadsCostsLittleAndDelaysNobody) {
    const auto orlet = start();
    ASSERT_TRUE(waitForListening(*orlet)) << orlet->err();
    ASSERT_TRUE(timedPing(socket())) << orlet->err();
    // The baseline resident size is taken after one answered ping.
    const std::size_t before = statusKiB(orlet->pid(), "VmRSS");

    std::atomic<bool> flooding = true;
    std::atomic<std::uint64_t> flooded = 0;
    std::thread flooder([&] {
        TestClient client(socket());
        std::string burst;
        // 4096 pings of 16 bytes make a 65536-byte burst.
        for (int i = 0; i < 4096; ++i) {
            burst += kPing;
        }
        std::size_t offset = 0;
        while (flooding) {
            const ssize_t sent = ::send(client.fd(), burst.data() + offset, burst.size() - offset,
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                // The offset wraps around the burst, so partial sends keep the byte stream a
                // continuous run of whole ping lines. For example, after 65000 bytes, a send of
                // 1000 leaves the offset at 66000 % 65536 = 464.
                offset = (offset + static_cast<std::size_t>(sent)) % burst.size();
                flooded += static_cast<std::uint64_t>(sent);
            } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                // When the socket is full, wait up to 10 ms for room; a zero send or any other
                // error ends the flood.
                pollfd writable{client.fd(), POLLOUT, 0};
                ::poll(&writable, 1, 10);
            } else {
                return;
            }
        }
    });

    // Five seconds of flood, a timed ping from another client every quarter of a second. A
    // runaway stops the test before it takes the machine down.
    constexpr std::size_t runawayKiB = 1024 * 1024;
    const Steady::time_point end = Steady::now() + 5s;
    Steady::duration slowest{};
    int asked = 0;
    int answered = 0;
    bool runaway = false;
    while (Steady::now() < end && !runaway) {
        const auto took = timedPing(socket());
        ++asked;
        if (took) {
            ++answered;
            slowest = std::max(slowest, *took);
        }
        // Checked every round, so a runaway ends the loop early.
        runaway = statusKiB(orlet->pid(), "VmRSS") > runawayKiB;
        std::this_thread::sleep_for(250ms);
    }
    // VmHWM is the highest resident size the process reached, not the current one.
    const std::size_t peak = statusKiB(orlet->pid(), "VmHWM");

    // Quitting while the flood goes on.
    const Steady::time_point terminated = Steady::now();
    orlet->signal(SIGTERM);
    // A runaway program gets only one second to exit.
    const auto exit = orlet->waitForExit(runaway ? 1s : 10s);
    const Steady::duration exitTook = Steady::now() - terminated;
    // The flood stops only after the exit was timed, so the quit is measured under load.
    flooding = false;
    flooder.join();

    std::printf("flood of %.1f MB: RSS %.1f MB before, peak %.1f MB; other client answered "
                "%d of %d, slowest %.1f ms; exit %.0f ms after SIGTERM\n",
                static_cast<double>(flooded) / 1e6, static_cast<double>(before) / 1024,
                static_cast<double>(peak) / 1024, answered, asked, milliseconds(slowest),
                milliseconds(exitTook));
    RecordProperty("peak_rss_kib", std::to_string(peak));
    RecordProperty("slowest_answer_ms", std::to_string(milliseconds(slowest)));
    RecordProperty("exit_ms", std::to_string(milliseconds(exitTook)));

    EXPECT_FALSE(runaway) << "more than 1 GiB resident";
    // The peak may exceed the baseline by at most 32 MiB, or 160 MiB under the sanitizer.
    EXPECT_LT(peak, before + 32 * 1024 * sanitizerScale) << "KiB resident at the peak";
    EXPECT_EQ(answered, asked);
    // The slowest ping may take at most 100 ms, or 500 ms under the sanitizer.
    EXPECT_LE(slowest, 100ms * sanitizerScale);
    ASSERT_TRUE(exit) << "still running after SIGTERM";
    EXPECT_LE(exitTook, 1s);
    EXPECT_EQ(exit->code, 0) << orlet->err();
}

TEST_F(ActivitySocketDesktop, TwoThousandIdleClientsUnderALowDescriptorLimitLeaveRoomForMore) {
    constexpr int probes = 80;
    constexpr int connectionsEach = 25;
    // The shell lowers the soft limit to 1024 before exec. The program is expected to raise its
    // soft limit to the hard limit, which the next check reads.
    const auto orlet = start({"/bin/sh", "-c", "ulimit -Sn 1024 && exec \"$0\""});
    ASSERT_TRUE(waitForListening(*orlet)) << orlet->err();
    const auto [soft, hard] = fileLimits(orlet->pid());
    EXPECT_EQ(soft, hard) << "the soft limit on open files stayed below the hard one";

    const std::size_t baseline = openDescriptors(orlet->pid());
    std::vector<std::unique_ptr<BackgroundProcess>> idle;
    for (int i = 0; i < probes; ++i) {
        // 80 probes of 25 connections each make 2000 idle clients, well past the 1024 the program
        // started with.
        idle.push_back(std::make_unique<BackgroundProcess>(
            std::vector<std::string>{ORLET_CLIENT_PROBE, socket(), std::to_string(connectionsEach)},
            home_.environment()));
    }
    for (const auto& probe : idle) {
        ASSERT_TRUE(probe->waitForOut("connected")) << probe->err();
    }
    // The program's other descriptors come and go by a few; under the old limit it could not
    // hold even half of the clients.
    const std::size_t wanted = baseline + probes * connectionsEach - 16;
    EXPECT_TRUE(eventually([&] { return openDescriptors(orlet->pid()) >= wanted; }, 30s))
        << openDescriptors(orlet->pid()) << " descriptors open, " << wanted << " wanted";

    // Even with 2000 idle clients held, a new client must get its pong within two seconds.
    const auto took = timedPing(socket());
    ASSERT_TRUE(took) << "a new client was not served\n" << orlet->err();
    std::printf("%zu descriptors open (limits %s/%s); a new client answered in %.1f ms\n",
                openDescriptors(orlet->pid()), soft.c_str(), hard.c_str(), milliseconds(*took));
}

TEST_F(ActivitySocketDesktop, ASecondCopyWithItsOwnRuntimeFolderLeavesTheSocketToTheFirst) {
    const auto first = start();
    ASSERT_TRUE(waitForListening(*first)) << first->err();

    const std::filesystem::path otherRuntime = home_.path() / "other-run";
    std::filesystem::create_directory(otherRuntime);
    ::chmod(otherRuntime.c_str(), 0700);
    const auto second = start({}, {{"XDG_RUNTIME_DIR", otherRuntime.string()}});
    ASSERT_TRUE(second->waitForErr("first frame after")) << second->err();
    EXPECT_TRUE(
        second->waitForErr("another copy of Orlet (process " + std::to_string(first->pid()) + ")"))
        << second->err();
    second->stop();

    // The first copy still answers after the second one has stopped.
    EXPECT_TRUE(timedPing(socket())) << "the first copy lost its socket\n" << first->err();
}

TEST_F(ActivitySocketDesktop, TextFromAClientCannotForgeALogLine) {
    // Debug output for the application's category is turned on, so the client's text reaches the
    // log.
    const auto orlet = start({}, {{"QT_LOGGING_RULES", "com.brambleowl.orlet.app.debug=true"}});
    ASSERT_TRUE(waitForListening(*orlet)) << orlet->err();

    TestClient client(socket());
    // The id and the message carry a newline, a carriage return and an escape character inside
    // JSON strings. The ping comes last, and its pong is awaited before the log is checked.
    ASSERT_TRUE(
        client.write(R"({"id":"build\nFORGED: activity","title":"Build","type":"activity.start"})"
                     "\n"
                     R"({"message":"Backup done\nFORGED: notification\r\u001b[2K","type":"notify"})"
                     "\n" +
                     kPing));
    ASSERT_EQ(client.readLine(), kPong);
    // The log must show these characters escaped as \n, \r and \x1b.
    ASSERT_TRUE(orlet->waitForErr("Backup done\\nFORGED: notification\\r\\x1b[2K")) << orlet->err();
    EXPECT_TRUE(orlet->waitForErr("build\\nFORGED: activity")) << orlet->err();

    std::istringstream log(orlet->err());
    // No log line may start with the forged text or contain a raw carriage return.
    for (std::string line; std::getline(log, line);) {
        EXPECT_FALSE(line.starts_with("FORGED")) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
}

} // namespace
} // namespace orlet::test
