/*
 * Runs the built helper binary as a child process with a private HOME, and a fake application
 * (FakeOrlet) listens on the socket under that HOME. Each test checks exit codes, standard output
 * and standard error, and the exact lines the application received. The fixture's helper() puts
 * the binary path in front of the arguments and fixes the environment. FakeOrlet can take an
 * answering function such as answer(), and settle() collects what arrived on each connection. Hook
 * tests require exit 0 and only the agent's expected reply. Across the notify, connect and run
 * tests, exit 2 marks usage errors and exit 1 marks failures at run time.
 */
#include "ChildProcess.h"
#include "FakeOrlet.h"
#include "OrletKit/ActivityMessage.h"
#include "OrletKit/AtomicFile.h"
#include "OrletKit/ShellHook.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::FakeOrlet;

// The real helper binary against a stand-in application in a private home directory.
class HelperProcess : public testing::Test {
protected:
    // The helper is expected to find the application at this path under HOME, so each test's
    // socket stays inside its own temporary directory.
    std::string socketPath() const {
        return (home_ / "Library/Application Support/Orlet/orlet.sock").string();
    }

    ChildProcess::Result helper(std::vector<std::string> arguments,
                                const std::string& input = "") const {
        arguments.insert(arguments.begin(), ORLET_HELPER_PATH);
        // Only HOME and PATH are set, so nothing from the test runner's environment reaches the
        // helper.
        return ChildProcess::run(arguments, {{"HOME", home_.string()}, {"PATH", "/usr/bin:/bin"}},
                                 input);
    }

    test::TemporaryDirectory directory_;
    // A reference into directory_. It is valid only because directory_ is declared first and is
    // therefore constructed first.
    const fs::path& home_ = directory_.path();
};

// A prompt event whose session_id, cwd and prompt reappear in the expected line as the id, the
// subtitle and the step.
const std::string claudePrompt =
    R"({"hook_event_name":"UserPromptSubmit","session_id":"4f1c2a9e-77aa-4b7e-9d61-0c1f","cwd":"/home/me/src/orlet","prompt":"Make the tests pass"})";

TEST_F(HelperProcess, AgentHookSendsTheTranslatedLineByteForByte) {
    FakeOrlet orlet(socketPath());
    const auto result = helper({"agent-hook", "claude"}, claudePrompt);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "") << "Claude Code expects no output";
    EXPECT_EQ(result.err, "");
    // In the expected line, the id is the agent prefix plus the first 12 characters of session_id
    // (4f1c2a9e-77a), and the subtitle is the last component of cwd. The keys are in alphabetical
    // order, so the byte comparison also pins down key order and the trailing newline.
    EXPECT_EQ(
        orlet.settle(),
        std::vector<std::string>{
            R"({"id":"claude-4f1c2a9e-77a","kind":"agent","state":"running","step":"Make the tests pass","subtitle":"orlet","title":"Claude","ttl":1800,"type":"activity.start","v":1})"
            "\n"});
}

TEST_F(HelperProcess, TheOlderClaudeHookSendsTheSameLine) {
    FakeOrlet orlet(socketPath());
    const auto result = helper({"claude-hook"}, claudePrompt);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    const auto received = orlet.settle();
    ASSERT_EQ(received.size(), 1u);
    // The older subcommand reads the same input and must produce the same id.
    EXPECT_TRUE(received[0].starts_with(R"({"id":"claude-4f1c2a9e-77a",)"));
}

// listening decides whether a fake application is started; out is the exact standard output the
// agent must see.
struct QuietCase {
    const char* sentence;
    std::vector<std::string> arguments;
    std::string input;
    bool listening;
    const char* out;
    const char* errorContains; // "" for no error output
};

class HelperHookNeverDisturbs : public HelperProcess,
                                public testing::WithParamInterface<QuietCase> {};

TEST_P(HelperHookNeverDisturbs, PrintsOnlyTheReplyAndExitsZero) {
    const QuietCase& c = GetParam();
    std::optional<FakeOrlet> orlet;
    if (c.listening) {
        orlet.emplace(socketPath());
    }
    const auto result = helper(c.arguments, c.input);
    EXPECT_EQ(result.exitCode, 0) << c.sentence;
    EXPECT_EQ(result.out, c.out) << c.sentence;
    if (std::string(c.errorContains).empty()) {
        EXPECT_EQ(result.err, "") << c.sentence;
    } else {
        // When error output is expected, it must be a single line that contains the given phrase.
        EXPECT_NE(result.err.find(c.errorContains), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// A row with listening false and no expected error shows that the helper never tried to connect,
// because an attempt would have reported that the application is not running. Agents differ in
// their reply: some rows expect {} on standard output and others expect nothing, even when
// something fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperHookNeverDisturbs,
    testing::Values(
        QuietCase{"cursor gets its reply",
                  {"agent-hook", "cursor"},
                  R"({"hook_event_name":"stop","conversation_id":"c"})",
                  true,
                  "{}",
                  ""},
        QuietCase{"gemini gets its reply when Orlet is not running",
                  {"agent-hook", "gemini"},
                  R"({"hook_event_name":"AfterAgent","session_id":"s"})",
                  false,
                  "{}",
                  "Orlet is not running"},
        QuietCase{"claude stays silent on stdout when Orlet is not running",
                  {"agent-hook", "claude"},
                  claudePrompt,
                  false,
                  "",
                  "Orlet is not running"},
        QuietCase{"input that is not JSON",
                  {"agent-hook", "cursor"},
                  "not json",
                  true,
                  "{}",
                  "not a JSON object"},
        QuietCase{"empty input", {"agent-hook", "codex"}, "", true, "", "not a JSON object"},
        QuietCase{"an event that reports nothing does not connect",
                  {"agent-hook", "codex"},
                  R"({"hook_event_name":"Notification"})",
                  false,
                  "",
                  ""},
        QuietCase{"an unknown agent", {"agent-hook", "copilot"}, "{}", true, "", "unknown agent"},
        QuietCase{"a missing agent", {"agent-hook"}, "{}", true, "", "needs an agent"},
        QuietCase{"a finished interactive command is not reported",
                  {"shell-done", "--status", "0", "--seconds", "99", "--", "vim notes.txt"},
                  "",
                  false,
                  "",
                  ""},
        QuietCase{"shell-done with a bad status",
                  {"shell-done", "--status", "x", "--", "make"},
                  "",
                  true,
                  "",
                  "shell-done needs"}),
    test::SentenceName());

TEST_F(HelperProcess, DeeplyNestedToolInputIsReportedWithoutCrashing) {
    FakeOrlet orlet(socketPath());
    // 200000 nested arrays inside tool_input. Signal 0 shows the helper did not crash while
    // handling them, and exactly one message must still reach the application.
    const std::string nested = std::string(200000, '[') + std::string(200000, ']');
    const auto result = helper(
        {"agent-hook", "gemini"},
        R"({"hook_event_name":"BeforeTool","session_id":"s","tool_name":"x","tool_input":{"a":)" +
            nested + "}}");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "{}");
    EXPECT_EQ(orlet.settle().size(), 1u);
}

TEST_F(HelperProcess, AHookWhoseInputNeverEndsGivesUp) {
    // Only HOME is passed and no fake application runs. The helper must still exit 0, print the
    // agent's reply and report that no input arrived.
    const auto result = ChildProcess::run({ORLET_HELPER_PATH, "agent-hook", "cursor"},
                                          {{"HOME", home_.string()}}, "", true);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "{}");
    EXPECT_NE(result.err.find("no hook input arrived"), std::string::npos) << result.err;
}

// What a careless or hostile writer does to the hook's standard input. It writes on a thread
// of its own until the helper stops reading; its end of the pipe stays open until the helper
// has exited.
using Writer = std::function<void(int fd)>;

// Writes every byte, retrying after EINTR and after short writes. It returns false on any other
// failure or on a zero-byte write, so a writer's loop stops once the helper quits reading.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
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

class HelperHookInput : public HelperProcess {
protected:
    // The helper reads from the pipe's read end while writer fills the write end on a thread of
    // its own. The write end is closed only after the helper has exited and the writer has
    // returned, so the helper never sees end of input before then.
    ChildProcess::Result hook(const Writer& writer) const {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::thread writing(writer, ends[1]);
        auto result = hook(ends[0]);
        writing.join();
        ::close(ends[1]);
        return result;
    }

    // Each run is bounded to 10 s; the hostile-input test treats a nonzero signal in the result as
    // the helper still running at that limit.
    ChildProcess::Result hook(int input) const {
        return ChildProcess::run({ORLET_HELPER_PATH, "agent-hook", "cursor"},
                                 {{"HOME", home_.string()}}, input, std::chrono::seconds(10));
    }

    // 64 × 1024 KB, that is 64 MiB, is the ceiling on the helper's peak resident memory, while one
    // case offers it 200 MiB of input.
    static constexpr long boundedKilobytes = 64 * 1024;
};

// A complete stop event, sent whole or only its first bytes.
const std::string cursorStop = R"({"hook_event_name":"stop","conversation_id":"c"})";

struct HostileInputCase {
    const char* sentence;
    const char* file; ///< read from this file, or else from `writer`
    Writer writer;
    const char* errorContains;
    // The upper bound on elapsed time for this case.
    std::chrono::milliseconds within;
};

class HelperHostileInput : public HelperHookInput,
                           public testing::WithParamInterface<HostileInputCase> {};

TEST_P(HelperHostileInput, EndsInTimeWithBoundedMemory) {
    const HostileInputCase& c = GetParam();
    const auto result =
        c.file != nullptr ? hook(::open(c.file, O_RDONLY | O_CLOEXEC)) : hook(c.writer);
    EXPECT_EQ(result.signal, 0) << "still running after " << result.elapsed.count() << " ms";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "{}") << "the agent still gets its reply";
    EXPECT_NE(result.err.find(c.errorContains), std::string::npos) << result.err;
    EXPECT_LT(result.elapsed, c.within);
    EXPECT_LT(result.peakResidentKilobytes, boundedKilobytes);
    // The time and memory bounds are both checked above; these properties put the measured figures
    // in the test report.
    RecordProperty("elapsed_ms", std::to_string(result.elapsed.count()));
    RecordProperty("peak_rss_kb", std::to_string(result.peakResidentKilobytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelperHostileInput,
    testing::Values(
        HostileInputCase{
            "endless zeros", "/dev/zero", {}, "not a JSON object", std::chrono::milliseconds(2000)},
        HostileInputCase{"200 MB of opening brackets", nullptr,
                         [](int fd) {
                             // Writes 1 MiB of brackets up to 200 times. The helper must reject
                             // the input at its 4 MiB limit, and once it stops reading, writeAll
                             // fails and the loop ends.
                             const std::string brackets(1 << 20, '[');
                             for (int i = 0; i < 200 && writeAll(fd, brackets); ++i) {
                             }
                         },
                         "larger than 4 MiB", std::chrono::milliseconds(2000)},
        HostileInputCase{"one byte a second", nullptr,
                         [](int fd) {
                             // Sends only the first 8 bytes, one per second, so only a few have
                             // arrived when the helper gives up at 2000 ms, well inside the 3500
                             // ms bound.
                             for (char byte : cursorStop.substr(0, 8)) {
                                 if (!writeAll(fd, std::string_view(&byte, 1))) {
                                     return;
                                 }
                                 std::this_thread::sleep_for(std::chrono::seconds(1));
                             }
                         },
                         "did not end within 2000 ms", std::chrono::milliseconds(3500)}),
    test::SentenceName());

TEST_F(HelperHookInput, APayloadFollowedByAnOpenPipeIsReportedAtOnce) {
    FakeOrlet orlet(socketPath());
    // The writer returns after the newline, but the pipe stays open, so the helper must notice the
    // complete object without an end of input. 1500 ms is below its 2000 ms input limit.
    const auto result = hook([](int fd) { writeAll(fd, cursorStop + "\n"); });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "{}");
    EXPECT_EQ(result.err, "");
    EXPECT_LT(result.elapsed, std::chrono::milliseconds(1500));
    const auto received = orlet.settle();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].find(R"("type":"activity.end")"), std::string::npos) << received[0];
}

TEST_F(HelperHookInput, APayloadOfExactlyTheLimitIsReported) {
    FakeOrlet orlet(socketPath());
    const std::size_t limit = 4 * 1024 * 1024;
    std::string payload = cursorStop;
    // Inserts the bytes after the opening brace: "padding":" is 11 bytes, the closing ", is 2, and
    // the x's make up the rest. That makes the total exactly 4 MiB (4194304 bytes), as the next
    // line asserts.
    payload.insert(1, R"("padding":")" + std::string(limit - payload.size() - 13, 'x') + R"(",)");
    ASSERT_EQ(payload.size(), limit);
    const auto result = hook([&](int fd) { writeAll(fd, payload); });
    // A payload exactly at the limit must pass without any error output, unlike the 200 MiB case,
    // which trips the limit.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(orlet.settle().size(), 1u);
}

TEST_F(HelperProcess, AgentHookGivesUpOnAnApplicationThatNeverAccepts) {
    FakeOrlet orlet(socketPath(), {}, 0, false);
    // Fill the listen queue so that further connections cannot even be queued.
    std::vector<int> fillers;
    // Connects non-blocking clients, at most 64, until one cannot be queued. The failed descriptor
    // is kept as well, so every one is closed at the end.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath().c_str());
        const bool queued =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        fillers.push_back(fd);
        if (!queued) {
            break;
        }
    }
    // With the queue full, the helper's connection cannot complete, so it must give up with an "in
    // time" message and still reply {}.
    const auto result =
        helper({"agent-hook", "gemini"}, R"({"hook_event_name":"AfterAgent","session_id":"s"})");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "{}");
    EXPECT_NE(result.err.find("in time"), std::string::npos) << result.err;
    for (int fd : fillers) {
        ::close(fd);
    }
}

TEST_F(HelperProcess, ShellDoneSendsTheNotification) {
    FakeOrlet orlet(socketPath());
    // 95 seconds shows as 1m 35s, and status 2 as a failure with warning severity.
    const auto result = helper({"shell-done", "--status", "2", "--seconds", "95", "--", "make"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(orlet.settle(),
              std::vector<std::string>{
                  "{\"message\":\"make failed (exit 2) \u00b7 1m 35s\",\"severity\":\"warning\","
                  "\"type\":\"notify\",\"v\":1}\n"});
}

TEST_F(HelperProcess, ShellInitPrintsTheScriptForItsOwnPath) {
    const auto result = helper({"shell-init", "zsh"});
    EXPECT_EQ(result.exitCode, 0);
    // The script contains the helper's canonical path, so the expected text is ShellHook::zshInit
    // for that path plus a newline; an unsupported shell is a usage error, exit 2.
    EXPECT_EQ(result.out, ShellHook::zshInit(fs::canonical(ORLET_HELPER_PATH).string()) + "\n");
    EXPECT_EQ(helper({"shell-init", "fish"}).exitCode, 2);
}

// Plays the application's side of the exchange: an undecodable line gets an error reply, hello
// gets helloReply, ping gets pong, and any other line gets no reply.
std::vector<std::string> answer(const std::string& line, const char* helloReply) {
    const auto message = ActivityMessage::decode(line);
    if (!message) {
        return {R"({"message":"invalid JSON message","type":"error","v":1})"
                "\n"};
    }
    if (message->type == "hello") {
        return {helloReply};
    }
    if (message->type == "ping") {
        return {ActivityMessage("pong").line()};
    }
    return {};
}

// The possible replies to hello: accepted, awaiting approval, and refused with a message the
// helper passes on to the user.
const char* welcome = "{\"type\":\"welcome\",\"v\":1}\n";
const char* pending = "{\"type\":\"pending\",\"v\":1}\n";
const char* denied = "{\"message\":\"tmux is not allowed in Orlet's Settings \u2192 Connections\","
                     "\"type\":\"denied\",\"v\":1}\n";

TEST_F(HelperProcess, NotifySaysHelloThenSendsTheText) {
    FakeOrlet orlet(socketPath(), [](const std::string& line) { return answer(line, welcome); });
    // The two words are joined with one space into the message, which is sent after the hello.
    const auto result = helper({"notify", "--severity", "success", "Deploy", "finished"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(orlet.settle(),
              std::vector<std::string>{"{\"type\":\"hello\",\"v\":1}\n"
                                       "{\"message\":\"Deploy finished\",\"severity\":\"success\","
                                       "\"type\":\"notify\",\"v\":1}\n"});
}

// helloReply nullptr starts no fake application; exitCode separates 0 (sent or awaiting approval),
// 1 (failure at run time) and 2 (usage error).
struct NotifyCase {
    const char* sentence;
    std::vector<std::string> arguments;
    const char* helloReply; // nullptr: nothing listens
    int exitCode;
    const char* errorContains;
};

class HelperNotify : public HelperProcess, public testing::WithParamInterface<NotifyCase> {};

TEST_P(HelperNotify, ReportsWhatHappened) {
    const NotifyCase& c = GetParam();
    std::optional<FakeOrlet> orlet;
    if (c.helloReply != nullptr) {
        orlet.emplace(socketPath(),
                      [&](const std::string& line) { return answer(line, c.helloReply); });
    }
    const auto result = helper(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.sentence << ": " << result.err;
    EXPECT_NE(result.err.find(c.errorContains), std::string::npos)
        << c.sentence << ": " << result.err;
}

// Awaiting approval still exits 0, but the error output tells the user the text will appear once
// it is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperNotify,
    testing::Values(NotifyCase{"not running", {"notify", "hi"}, nullptr, 1, "Orlet is not running"},
                    NotifyCase{"denied", {"notify", "hi"}, denied, 1, "tmux is not allowed"},
                    NotifyCase{
                        "awaiting approval", {"notify", "hi"}, pending, 0, "once you allow it"},
                    NotifyCase{"no text", {"notify"}, welcome, 2, "needs a text"},
                    NotifyCase{"blank text", {"notify", " \n "}, welcome, 2, "needs a text"},
                    NotifyCase{"unknown severity",
                               {"notify", "--severity", "loud", "hi"},
                               welcome,
                               2,
                               "unknown severity"},
                    NotifyCase{"unknown option",
                               {"notify", "--color", "red", "hi"},
                               welcome,
                               2,
                               "unknown option --color"},
                    NotifyCase{"no answer", {"notify", "hi"}, "", 1, "did not answer"}),
    test::SentenceName());

TEST_F(HelperProcess, StatusListsToolsAndAsksTheApplication) {
    // Creating the agent's settings folder lets connect succeed and makes status list the agent as
    // connected; the names are padded to a 16-column field.
    fs::create_directories(home_ / ".claude");
    ASSERT_EQ(helper({"connect", "claude"}).exitCode, 0);
    {
        FakeOrlet orlet(socketPath(),
                        [](const std::string& line) { return answer(line, welcome); });
        const auto result = helper({"status"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("Claude Code     connected\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Cursor          not connected (not found)\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("Orlet           running, answers\n"), std::string::npos)
            << result.out;
    }
    // Once the block ends the fake application is gone, so status reports it as not running and
    // exits 1.
    const auto absent = helper({"status"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.out.find("Orlet           not running\n"), std::string::npos);
}

TEST_F(HelperProcess, ConnectThenDisconnectLeavesTheSettingsFileAsItWas) {
    // Existing settings that contain an unrelated hook, in a layout the helper must give back byte
    // for byte.
    const std::string original = "{\n  \"model\": \"opus\",\n  \"hooks\": {\"Stop\": [{\"hooks\": "
                                 "[{\"type\": \"command\", \"command\": \"say done\"}]}]}\n}\n";
    fs::create_directories(home_ / ".claude");
    std::ofstream(home_ / ".claude/settings.json") << original;

    const auto connected = helper({"connect", "claude"});
    EXPECT_EQ(connected.exitCode, 0) << connected.err;
    EXPECT_EQ(connected.out, "Connected Claude Code (~/.claude/settings.json).\n");
    const std::string withHooks = AtomicFile::read(home_ / ".claude/settings.json").value();
    // The hook command puts the helper's canonical path in single quotes, and the unrelated hook
    // survives next to it.
    EXPECT_NE(
        withHooks.find("'" + fs::canonical(ORLET_HELPER_PATH).string() + "' agent-hook claude"),
        std::string::npos);
    EXPECT_NE(withHooks.find("say done"), std::string::npos);

    const auto disconnected = helper({"disconnect", "claude"});
    EXPECT_EQ(disconnected.exitCode, 0) << disconnected.err;
    // Disconnect removes what connect added and restores the original bytes, formatting included.
    EXPECT_EQ(AtomicFile::read(home_ / ".claude/settings.json").value(), original);
}

TEST_F(HelperProcess, ConnectReportsAFileItWillNotTouch) {
    fs::create_directories(home_ / ".cursor");
    // For a file that is not valid JSON, connect exits 1 and leaves the file as it is; an unknown
    // target or a missing target is a usage error.
    std::ofstream(home_ / ".cursor/hooks.json") << "{broken";
    const auto result = helper({"connect", "cursor"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("isn't valid JSON, so Orlet left it alone"), std::string::npos);
    EXPECT_EQ(AtomicFile::read(home_ / ".cursor/hooks.json").value(), "{broken");
    EXPECT_EQ(helper({"connect", "vscode"}).exitCode, 2);
    EXPECT_EQ(helper({"connect"}).exitCode, 2);
}

TEST_F(HelperProcess, ConnectRefusesASettingsFileItCouldNotWriteBackAsItWas) {
    const std::string original = "{\"model\": \"opus\"}";
    const fs::path settings = home_ / ".claude/settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << original;
    // As `sudo claude` leaves it; without root, a file this user may not read shows the same.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(settings.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    } else {
        ASSERT_EQ(::chmod(settings.c_str(), 0200), 0);
    }
    // The helper cannot read the file back, so it must refuse with exit 1, name the file, print
    // nothing on standard output and leave the file unchanged.
    const auto result = helper({"connect", "claude"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(settings.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("so Orlet left it alone"), std::string::npos) << result.err;
    ::chmod(settings.c_str(), 0600);
    EXPECT_EQ(AtomicFile::read(settings).value(), original);
}

TEST_F(HelperProcess, ConnectTerminalPrintsTheNextStep) {
    const auto result = helper({"connect", "terminal"});
    EXPECT_EQ(result.exitCode, 0);
    // With only HOME and PATH set, connecting the terminal targets zsh and ~/.zshrc and then tells
    // the user to open a new window.
    EXPECT_EQ(result.out, "Connected Terminal (zsh) (~/.zshrc).\n"
                          "Open a new Terminal window to start it.\n");
}

// Splits on newlines and parses each complete line. Text after the last newline is ignored, and a
// line that is not JSON throws and fails the test.
std::vector<nlohmann::json> lines(const std::string& bytes) {
    std::vector<nlohmann::json> result;
    std::size_t start = 0;
    for (std::size_t feed; (feed = bytes.find('\n', start)) != std::string::npos;
         start = feed + 1) {
        result.push_back(nlohmann::json::parse(bytes.substr(start, feed - start)));
    }
    return result;
}

TEST_F(HelperProcess, RunReportsTheCommandAndPassesItsStatusThrough) {
    FakeOrlet orlet(socketPath(), [](const std::string& line) { return answer(line, welcome); });
    // Standard input reaches the command and its output comes back unchanged; the command's exit
    // status, 3, becomes the helper's.
    const auto result = helper({"run", "--title", "Build", "--", "sh", "-c", "cat; exit 3"},
                               "input passes through");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "input passes through");
    const auto received = orlet.settle();
    ASSERT_EQ(received.size(), 1u) << "one connection for the whole run";
    const auto sent = lines(received[0]);
    ASSERT_EQ(sent.size(), 3u) << received[0];
    // The hello asks for a persistent connection, so the start and end messages travel on that
    // same connection.
    EXPECT_EQ(sent[0], (nlohmann::json{{"type", "hello"}, {"persistent", true}, {"v", 1}}));
    EXPECT_EQ(sent[1]["type"], "activity.start");
    EXPECT_EQ(sent[1]["title"], "Build");
    EXPECT_EQ(sent[1]["kind"], "progress");
    EXPECT_EQ(sent[2]["type"], "activity.end");
    // The end message carries the same id as the start message, and a nonzero exit makes it a
    // failure.
    EXPECT_EQ(sent[2]["id"], sent[1]["id"]);
    EXPECT_EQ(sent[2]["result"], "failed");
    EXPECT_EQ(sent[2]["message"], "Build failed (exit 3)");
}

TEST_F(HelperProcess, RunEndsWithHowTheCommandEnded) {
    const struct {
        const char* script;
        const char* result;
        const char* message;
    } cases[] = {
        {"exit 0", "done", "Done"},
        {"exit 130", "cancelled", "Build stopped"},
        {"exit 2", "failed", "Build failed (exit 2)"},
    };
    // Each iteration gets a fresh fake application, and at(0) throws if nothing connected. Exit 0
    // gives done, 130 gives cancelled with "stopped", and other nonzero codes give failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeOrlet orlet(socketPath());
        helper({"run", "--title", "Build", "--", "sh", "-c", c.script});
        const auto sent = lines(orlet.settle().at(0));
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[2]["result"], c.result);
        EXPECT_EQ(sent[2]["message"], c.message);
    }
}

TEST_F(HelperProcess, RunEndsWithTheSignalThatEndedTheCommand) {
    FakeOrlet orlet(socketPath());
    // The helper ends by the same signal the command died of. Without --title, the title is the
    // command and its arguments joined with spaces.
    const auto result = helper({"run", "--", "sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(result.signal, SIGTERM);
    const auto sent = lines(orlet.settle().at(0));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["title"], "sh -c kill -TERM $$");
    EXPECT_EQ(sent[2]["result"], "failed");
}

struct InheritedCase {
    const char* sentence;
    const char* script; // runs `orlet run` through exec, as $0
    int exitCode;
};

class HelperRunInherits : public HelperProcess,
                          public testing::WithParamInterface<InheritedCase> {};

TEST_P(HelperRunInherits, WhatItsCallerSetUp) {
    // sh runs the script with the helper's path as $0. exec keeps the dispositions that trap ''
    // set, because signals ignored before exec stay ignored after it.
    const auto result = ChildProcess::run({"sh", "-c", GetParam().script, ORLET_HELPER_PATH},
                                          {{"HOME", home_.string()}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(result.signal, 0) << GetParam().sentence;
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << GetParam().sentence << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelperRunInherits,
    testing::Values(InheritedCase{"an ignored SIGCHLD does not hide the exit status",
                                  R"(trap '' CHLD; exec "$0" run -- sh -c 'exit 7')", 7},
                    InheritedCase{"a hang-up ignored by nohup stays ignored",
                                  R"(trap '' HUP; exec "$0" run -- sh -c 'kill -HUP $$; exit 3')",
                                  3},
                    InheritedCase{"an interrupt ignored by a background job stays ignored",
                                  R"(trap '' INT; exec "$0" run -- sh -c 'kill -INT $$; exit 4')",
                                  4}),
    test::SentenceName());

TEST_F(HelperProcess, RunWithATitleButNoValueIsAUsageError) {
    // When --title is followed directly by --, the helper finds no command and exits 2 with a
    // usage message.
    const auto result = helper({"run", "--title", "--", "true"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("run needs a command"), std::string::npos);
}

TEST_F(HelperProcess, RunWorksWithoutTheApplication) {
    // No fake application listens, yet the command's output, error output and status all pass
    // through.
    const auto result = helper({"run", "--", "sh", "-c", "echo out; echo err >&2; exit 0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "out\n");
    EXPECT_EQ(result.err, "err\n");
    // A program that cannot be started gives exit 127 and a message that names it.
    const auto missing = helper({"run", "--", "/no/such/program"});
    EXPECT_EQ(missing.exitCode, 127);
    EXPECT_NE(missing.err.find("cannot run /no/such/program"), std::string::npos);
}

TEST_F(HelperProcess, EverySubcommandHasHelp) {
    // Each subcommand's --help exits 0 and prints text starting with its usage line; no
    // subcommand, or an unknown one, exits 2.
    for (const char* command : {"agent-hook", "claude-hook", "shell-init", "shell-done", "notify",
                                "connect", "disconnect", "status", "run"}) {
        const auto result = helper({command, "--help"});
        EXPECT_EQ(result.exitCode, 0) << command;
        EXPECT_TRUE(result.out.starts_with(std::string("usage: orlet ") + command)) << result.out;
    }
    EXPECT_EQ(helper({"--help"}).exitCode, 0);
    EXPECT_EQ(helper({}).exitCode, 2);
    EXPECT_EQ(helper({"frobnicate"}).exitCode, 2);
}

} // namespace
} // namespace orlet
