// The activity center behind the real socket server, fed by real clients and by the helper.
#include "Activity/ActivityCenter.h"
#include "Activity/SocketTransport.h"
#include "ActivityTestSupport.h"
#include "ChildProcess.h"
#include "OrletKit/Graphemes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"

#include <QLoggingCategory>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <time.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;

// Answers every approval question with yes at once, so each client that connects is allowed
// without waiting.
class AllowAll : public ApprovalPrompt {
public:
    void ask(const Request&, std::function<void(bool)> answer) override { answer(true); }
};

// The members depend on their declared order: socket_ is built from directory_, and center_ takes
// socket_ and the other members, so center_ must stay declared after all of them.
class CenterOnSocket : public testing::Test {
protected:
    // The socket at `socket` inside a fresh folder.
    explicit CenterOnSocket(const std::filesystem::path& socket = "orlet.sock")
        : socket_(directory_.path() / socket) {
        // Runs only after every member exists; from here the center listens on socket_, which each
        // test checks with isListening.
        center_.start();
    }

    // Runs the event loop until `done`; the manual clock lets the approval question run.
    template <typename Predicate>
    bool settle(Predicate done, std::chrono::milliseconds limit = 5s) {
        return test::processUntil(
            [&] {
                // Advancing the manual clock by zero on each pass lets anything due now run, such
                // as the approval question, before `done` is checked again.
                clock_.advance(0ms);
                return done();
            },
            limit);
    }

    test::TemporaryDirectory directory_;
    std::filesystem::path socket_;
    ManualClock clock_;
    // The defaults file lives in the fresh folder, so each test starts with no saved approvals.
    DefaultsStore defaults_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    AllowAll prompt_;
    ActivityCenter center_{{clock_,
                            defaults_,
                            prompt_,
                            {},
                            [](const std::string& path, ActivityTransport::Events events) {
                                return std::make_unique<SocketTransport>(path, std::move(events));
                            },
                            socket_.string(),
                            {}}};
};

// CPU time of the calling thread only, not wall time; taken on the test thread that runs the event
// loop, it measures how much work the loop did.
std::chrono::nanoseconds mainThreadTime() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Looks for the pong by a substring of its type field rather than by parsing; no line within the
// wait counts as no pong.
bool isPong(const std::optional<std::string>& line) {
    return line && line->find(R"("type":"pong")") != std::string::npos;
}

// Debug lines off, as the application runs.
struct QuietDebug {
    QuietDebug() {
        // Mutes only the debug level of the orlet categories; the destructor clears the rules
        // again.
        QLoggingCategory::setFilterRules(QStringLiteral("com.brambleowl.orlet.*.debug=false"));
    }
    ~QuietDebug() { QLoggingCategory::setFilterRules(QString()); }
};

TEST_F(CenterOnSocket, AHundredThousandStartsAreAllAnsweredAndTheCapHolds) {
    const QuietDebug quiet;
    ASSERT_TRUE(center_.isListening());
    test::TestClient client(socket_.string());
    ASSERT_TRUE(client.isConnected());
    ASSERT_TRUE(client.write("{\"type\":\"ping\"}\n"));
    // The first ping makes the center ask about this client; waiting for its pong means the flood
    // below arrives from an allowed client.
    ASSERT_TRUE(settle([&] { return isPong(client.readLine(2ms)); })) << "allowed and answered";

#if defined(__SANITIZE_ADDRESS__)
    // A fifth as many under the sanitizer, which runs this many times slower on a busy machine;
    // the cap is reached all the same.
    constexpr int starts = 20'000;
#else
    constexpr int starts = 100'000;
#endif
    // Ids are zero-padded to six digits, so index 42 gives "job-000042", the same form the
    // stream's lines use.
    const auto job = [](int index) {
        char id[16];
        std::snprintf(id, sizeof id, "job-%06d", index);
        return std::string(id);
    };
    std::string stream;
    for (int i = 0; i < starts; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      R"({"type":"activity.start","id":"job-%06d","title":"Job %d"})"
                      "\n",
                      i, i);
        stream += line;
    }
    // Its pong comes back only after every start line before it has been handled.
    stream += "{\"type\":\"ping\"}\n";

    const auto begin = std::chrono::steady_clock::now();
    const auto mainThreadBegin = mainThreadTime();
    // The megabytes are written from another thread because the main thread has to run the event
    // loop that drains the socket.
    std::thread writer([&] { client.write(stream); });
    const bool answered = settle([&] { return isPong(client.readLine(2ms)); }, 60s);
    const auto busy = mainThreadTime() - mainThreadBegin;
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    writer.join();
    ASSERT_TRUE(answered);
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double busySeconds = std::chrono::duration<double>(busy).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("mainThreadSeconds", std::to_string(busySeconds));
    std::printf("%d starts (%zu bytes) answered in %.3f s, %.3f s of it on the main thread\n",
                starts, stream.size(), seconds, busySeconds);
    // How long the main thread froze is ActivityCenterBench's figure; a sanitizer build here
    // runs many times slower.

    ASSERT_EQ(center_.active().size(), 64u);
    // Only the latest 64 starts stay active: with 100000 starts the front is job-099936 and the
    // back job-099999.
    EXPECT_EQ(center_.active().front().activityID, job(starts - 64));
    EXPECT_EQ(center_.active().back().activityID, job(starts - 1));
    EXPECT_EQ(center_.activeModel()->count(), 64);
    ASSERT_EQ(center_.recent().size(), ActivityCenter::recentLimit);
    // job(starts - 65) is the latest start pushed out of the active list, and every pushed-out
    // item must read as cancelled.
    EXPECT_EQ(center_.recent().front().activityID, job(starts - 65)) << "the latest stopped first";
    for (const ActivityItem& item : center_.recent()) {
        EXPECT_EQ(item.state, ActivityState::cancelled) << item.activityID;
    }
}

// The helper finds the socket under its home folder, as it does for the user.
class HelperToCenter : public CenterOnSocket {
protected:
    // The socket sits at this path under the temporary folder, which hook() passes to the helper
    // as HOME.
    HelperToCenter() : CenterOnSocket("Library/Application Support/Orlet/orlet.sock") {}

    // Runs `orlet agent-hook claude` with `payload` on its standard input, while the event
    // loop serves it.
    test::ChildProcess::Result hook(const nlohmann::json& payload) {
        test::ChildProcess::Result result;
        bool finished = false;
        // The helper runs on its own thread while settle keeps the event loop serving its
        // connection on this one.
        std::thread helper([&] {
            result =
                test::ChildProcess::run({ORLET_HELPER_PATH, "agent-hook", "claude"},
                                        {{"HOME", directory_.path().string()}}, payload.dump());
            finished = true;
        });
        settle([&] { return finished; }, 30s);
        helper.join();
        return result;
    }
};

TEST_F(HelperToCenter, AHugeToolNameAndFolderArriveShortened) {
    // The newline and the 2 MiB of x's test that the helper flattens and shortens the texts it
    // sends.
    const std::string huge = "mega\ntool" + std::string(2 * 1024 * 1024, 'x');
    const nlohmann::json session{{"session_id", "s1"}};
    nlohmann::json prompt = session;
    prompt.update({{"hook_event_name", "UserPromptSubmit"}, {"cwd", "/src/" + huge}});
    nlohmann::json tool = session;
    tool.update({{"hook_event_name", "PreToolUse"}, {"tool_name", huge}});

    const test::ChildProcess::Result started = hook(prompt);
    EXPECT_EQ(started.err, "");
    ASSERT_TRUE(settle([&] { return center_.active().size() == 1; }));
    const test::ChildProcess::Result stepped = hook(tool);
    EXPECT_EQ(stepped.err, "");
    ASSERT_TRUE(settle([&] { return center_.active().front().step.has_value(); }));

    const ActivityItem& item = center_.active().front();
    // The newline becomes a space and the text is cut to 60 characters: the 9 of "mega tool", 50
    // x's and the ellipsis.
    EXPECT_EQ(item.subtitle, "mega tool" + std::string(50, 'x') + "\u2026");
    ASSERT_TRUE(item.step);
    EXPECT_TRUE(item.step->starts_with("mega toolxxx")) << *item.step;
    // The step is cut to exactly 80 grapheme clusters, however long the tool name was.
    EXPECT_EQ(Graphemes::count(*item.step), 80u);
}

} // namespace
} // namespace orlet
