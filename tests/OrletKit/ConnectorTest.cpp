/*
 * Exercises Connector, which adds hook entries to agent tools' JSON settings files, or a marked
 * block to the zsh startup file, under a given home folder, and takes them out again. Most tests
 * get a fresh temporary home from TempHome, seed files with put, call connect, disconnect or
 * isConnected, and read the result back with get or getJSON. Parameterized suites repeat the
 * checks over tools, unparsable contents, refused keys and numbers, odd helper paths, locked files
 * and repeated cycles. Two rules recur: disconnect gives back the exact bytes kept in the
 * ".orlet-backup" copy when nothing changed since connecting, and a refused file is left byte for
 * byte as it was.
 */
#include "OrletKit/Connector.h"

#include "ChildProcess.h"
#include "OrletKit/AtomicFile.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Helper path passed to connect in most tests. It holds no quote, so the command expected for it
// is this path in single quotes, as hook spells out.
constexpr const char* cli = "/opt/orlet/libexec/orlet/orlet";
// The hook command for `cli`, without the agent's name.
const std::string hook = "'/opt/orlet/libexec/orlet/orlet' agent-hook ";

// Gives each test its own temporary directory as the home, with helpers that resolve paths inside
// it, seed files there and read them back.
class TempHome : public testing::Test {
protected:
    // Wraps the directory in the Connector::Home value that connect, disconnect, isConnected and
    // isInstalled all take.
    Connector::Home home() const { return {home_}; }
    fs::path path(std::string_view relative) const { return home_ / relative; }

    // Creates missing parent folders first, so nested files such as ".claude/settings.json" can be
    // seeded in an empty home. The stream truncates, so the content replaces whatever the file
    // held.
    void put(std::string_view relative, const std::string& content) const {
        fs::create_directories(path(relative).parent_path());
        std::ofstream(path(relative), std::ios::binary) << content;
    }
    // Yields "<missing>" when AtomicFile::read gives no value, so a check on an absent file fails
    // with a readable difference instead of throwing.
    std::string get(std::string_view relative) const {
        return AtomicFile::read(path(relative)).value_or("<missing>");
    }
    // A missing file reads as "<missing>", which is not JSON, so json::parse throws; callers rely
    // on the file existing.
    json getJSON(std::string_view relative) const { return json::parse(get(relative)); }

    // ORLET_SOURCE_DIR must be defined by the build. value() throws std::bad_optional_access when
    // the fixture cannot be read, which fails the test.
    static std::string fixture(const char* name) {
        return AtomicFile::read(fs::path(ORLET_SOURCE_DIR) / "tests/OrletKit/fixtures" / name)
            .value();
    }

    // Declared before home_ because members are built in declaration order; home_ binds to this
    // object's path and would refer to an unbuilt directory if the order were swapped.
    test::TemporaryDirectory directory_;
    const fs::path& home_ = directory_.path();
};

// Flattens the command strings of one event into a list. It accepts both the nested shape
// {"hooks": [{"command": ...}]} and the flat {"command": ...} shape that Cursor's entries use.
// Example: groups {"hooks":[{"command":"a"},{"command":"b"}]} and {"command":"c"} yield
// {"a","b","c"}. An entry without "command" contributes "".
std::vector<std::string> commandsOf(const json& root, const std::string& event) {
    std::vector<std::string> commands;
    for (const json& group : root["hooks"][event]) {
        if (group.contains("hooks")) {
            for (const json& entry : group["hooks"]) {
                commands.push_back(entry.value("command", ""));
            }
        } else {
            commands.push_back(group.value("command", ""));
        }
    }
    return commands;
}

using ConnectorFiles = TempHome;

// Connecting to a missing Claude file creates it with one entry per event. Tool events carry the
// "*" matcher while Stop has none, the text ends with a closing brace and a line feed, and no
// backup is made because there was nothing to copy.
TEST_F(ConnectorFiles, ClaudeHooksAreAddedForEveryEventWithMatchers) {
    Connector(Connector::Tool::claude).connect(cli, home());
    const json root = getJSON(".claude/settings.json");
    const json expectedEntry = {{"hooks", {{{"command", hook + "claude"}, {"type", "command"}}}},
                                {"matcher", "*"}};
    EXPECT_EQ(root["hooks"]["PreToolUse"], json::array({expectedEntry}));
    EXPECT_FALSE(root["hooks"]["Stop"][0].contains("matcher"));
    std::vector<std::string> events;
    // nlohmann::json keeps object keys in a sorted map, so this list comes out alphabetical
    // whatever order Connector wrote them in.
    for (const auto& [event, value] : root["hooks"].items()) {
        events.push_back(event);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Notification", "PostToolUse", "PreToolUse",
                                                "SessionEnd", "Stop", "UserPromptSubmit"}));
    EXPECT_TRUE(get(".claude/settings.json").ends_with("}\n"));
    EXPECT_FALSE(fs::exists(path(".claude/settings.json.orlet-backup")))
        << "no backup of a file that did not exist";
}

// One row per tool configured through JSON: its settings file relative to the home, an event to
// inspect, and that event's expected matcher.
struct AgentFileCase {
    Connector::Tool tool;
    const char* file;
    const char* firstEvent;
    const char* matcher; // of the first event's entry, "" when none
};

class ConnectorAgents : public TempHome, public testing::WithParamInterface<AgentFileCase> {};

// An empty file is accepted as if it held no settings. Connect fills it with nothing but hooks,
// and disconnect brings back zero bytes rather than an empty object.
TEST_P(ConnectorAgents, AnEmptyFileGetsOnlyTheHooks) {
    const AgentFileCase& c = GetParam();
    put(c.file, "");
    const Connector connector(c.tool);
    // The helper path holds a space, so the expected command below puts it in single quotes.
    connector.connect("/a b/orlet", home());
    const json root = getJSON(c.file);
    const std::string command = "'/a b/orlet' agent-hook " + std::string(connector.id());
    EXPECT_EQ(commandsOf(root, c.firstEvent), std::vector<std::string>{command});
    EXPECT_TRUE(connector.isConnected(home()));
    // Cursor's file gains a top-level "version" of 1 and flat entries holding only the command.
    // The other tools get only "hooks", and value("matcher", "") makes an absent matcher compare
    // equal to the "" in the table.
    if (c.tool == Connector::Tool::cursor) {
        EXPECT_EQ(root, (json{{"hooks", root["hooks"]}, {"version", 1}}));
        EXPECT_EQ(root["hooks"][c.firstEvent][0], (json{{"command", command}}));
    } else {
        EXPECT_EQ(root, (json{{"hooks", root["hooks"]}}));
        const json& entry = root["hooks"][c.firstEvent][0];
        EXPECT_EQ(entry.value("matcher", ""), c.matcher);
    }
    connector.disconnect(home());
    EXPECT_FALSE(connector.isConnected(home()));
    EXPECT_EQ(get(c.file), "") << "the empty file comes back as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Agents, ConnectorAgents,
    testing::Values(
        AgentFileCase{Connector::Tool::claude, ".claude/settings.json", "PreToolUse", "*"},
        AgentFileCase{Connector::Tool::codex, ".codex/hooks.json", "PermissionRequest", ""},
        AgentFileCase{Connector::Tool::cursor, ".cursor/hooks.json", "afterShellExecution", ""},
        AgentFileCase{Connector::Tool::gemini, ".gemini/settings.json", "BeforeTool", ".*"}),
    [](const auto& info) { return test::caseName(info.index, info.param.file); });

// Gemini's tool events get the ".*" matcher, while an agent event such as BeforeAgent gets none.
TEST_F(ConnectorFiles, GeminiToolEventsMatchEveryTool) {
    Connector(Connector::Tool::gemini).connect(cli, home());
    const json root = getJSON(".gemini/settings.json");
    EXPECT_EQ(root["hooks"]["BeforeTool"][0]["matcher"], ".*");
    EXPECT_EQ(root["hooks"]["AfterTool"][0]["matcher"], ".*");
    EXPECT_FALSE(root["hooks"]["BeforeAgent"][0].contains("matcher"));
}

// A second connect replaces the earlier entry instead of adding one, so Stop holds a single
// command, with the newer path.
TEST_F(ConnectorFiles, ConnectingTwiceLeavesOneEntryPerEvent) {
    const Connector claude(Connector::Tool::claude);
    claude.connect(cli, home());
    claude.connect("/new/place/orlet", home());
    const json root = getJSON(".claude/settings.json");
    EXPECT_EQ(commandsOf(root, "Stop"),
              std::vector<std::string>{"'/new/place/orlet' agent-hook claude"});
}

// The fixture holds a user hook, other settings, an integer past 32 bits and a non-ASCII string.
// Connect must keep all of them, append Orlet's command after the user's, keep the file's mode,
// and back up the original bytes. A later disconnect restores those bytes exactly.
TEST_F(ConnectorFiles, UserHooksAndSettingsSurviveAndDisconnectRestoresTheFileExactly) {
    const std::string original = fixture("claude-settings.json");
    put(".claude/settings.json", original);
    ::chmod(path(".claude/settings.json").c_str(), 0600);
    const Connector claude(Connector::Tool::claude);

    claude.connect(cli, home());
    EXPECT_EQ(get(".claude/settings.json.orlet-backup"), original);
    json root = getJSON(".claude/settings.json");
    EXPECT_EQ(commandsOf(root, "PreToolUse"),
              (std::vector<std::string>{"~/bin/audit-bash", hook + "claude"}));
    EXPECT_EQ(root["model"], "opus");
    EXPECT_EQ(root["env"]["BIG"], 12345678901234);
    EXPECT_EQ(root["statusLine"]["command"], "~/bin/line ✓");
    // The 0600 mode given to the seeded file must survive the rewrite that connect does.
    struct stat info {};
    ASSERT_EQ(::stat(path(".claude/settings.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a private settings file stays private";

    // A later connect keeps the first backup.
    claude.connect(cli, home());
    EXPECT_EQ(get(".claude/settings.json.orlet-backup"), original);

    claude.disconnect(home());
    EXPECT_EQ(get(".claude/settings.json"), original);
}

// Once the user edits the file after connecting, the backup no longer matches. Disconnect must
// then remove only Orlet's entries, drop events that this removal emptied, and keep an event the
// user had left empty.
TEST_F(ConnectorFiles, DisconnectKeepsChangesMadeSinceConnecting) {
    put(".claude/settings.json", fixture("claude-settings.json"));
    const Connector claude(Connector::Tool::claude);
    claude.connect(cli, home());
    json root = getJSON(".claude/settings.json");
    root["model"] = "sonnet";
    // dump(2) re-serializes the whole file, so its bytes differ from the backup even apart from
    // the changed model.
    put(".claude/settings.json", root.dump(2));

    claude.disconnect(home());
    root = getJSON(".claude/settings.json");
    EXPECT_EQ(root["model"], "sonnet");
    EXPECT_EQ(commandsOf(root, "PreToolUse"), std::vector<std::string>{"~/bin/audit-bash"});
    EXPECT_FALSE(root["hooks"].contains("Stop")) << "an event emptied by disconnect goes away";
    EXPECT_EQ(root["hooks"]["SubagentStop"], json::array()) << "the user's own empty event stays";
    EXPECT_FALSE(claude.isConnected(home()));
}

// A "hooks" object left empty by disconnect is removed, and the user's other keys stay.
TEST_F(ConnectorFiles, AnEmptyHooksObjectIsRemovedOnDisconnect) {
    put(".codex/hooks.json", R"({"other": true})");
    const Connector codex(Connector::Tool::codex);
    codex.connect(cli, home());
    codex.disconnect(home());
    EXPECT_EQ(getJSON(".codex/hooks.json"), (json{{"other", true}}));
}

// With none of Orlet's entries present, disconnect does not rewrite the file, so even its odd
// spacing survives.
TEST_F(ConnectorFiles, DisconnectLeavesAFileWithoutOurHooksUntouched) {
    const std::string text = "{ \"hooks\": {\"Stop\": [{\"hooks\": [{\"command\": \"mine\"}]}]} }";
    put(".claude/settings.json", text);
    Connector(Connector::Tool::claude).disconnect(home());
    EXPECT_EQ(get(".claude/settings.json"), text);
}

// A Cursor command at another helper path still counts as Orlet's: connect replaces it, appends
// the new command after the user's, and keeps the file's "version" of 2 instead of resetting it.
TEST_F(ConnectorFiles, CursorEntriesOfOlderVersionsAreReplacedAndTheVersionKept) {
    put(".cursor/hooks.json",
        R"({"version": 2, "hooks": {"stop": [{"command": "/old/orlet agent-hook cursor"},
                                            {"command": "notify-send done"}]}})");
    const Connector cursor(Connector::Tool::cursor);
    cursor.connect(cli, home());
    json root = getJSON(".cursor/hooks.json");
    EXPECT_EQ(root["version"], 2);
    EXPECT_EQ(commandsOf(root, "stop"),
              (std::vector<std::string>{"notify-send done", hook + "cursor"}));
    cursor.disconnect(home());
    root = getJSON(".cursor/hooks.json");
    EXPECT_EQ(commandsOf(root, "stop"), std::vector<std::string>{"notify-send done"});
    EXPECT_EQ(root["version"], 2);
}

// The "claude-hook" sub-command counts as Orlet's. With no backup and nothing else in the file,
// disconnect deletes the file.
TEST_F(ConnectorFiles, TheOlderClaudeHookCountsAsConnectedAndIsRemoved) {
    put(".claude/settings.json",
        R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "/Apps/orlet claude-hook"}]}]}})");
    const Connector claude(Connector::Tool::claude);
    EXPECT_TRUE(claude.isConnected(home()));
    claude.disconnect(home());
    EXPECT_FALSE(claude.isConnected(home()));
    EXPECT_FALSE(fs::exists(path(".claude/settings.json")))
        << "a file that held nothing but Orlet's hook, with no copy from before, was Orlet's";
}

// A non-array event value and an array mixing a number with an object must not make connect
// refuse, and the round trip keeps both.
TEST_F(ConnectorFiles, ValuesThatAreNotArraysOfObjectsAreKept) {
    put(".claude/settings.json",
        R"({"hooks": {"Custom": "keep me", "Mixed": [1, {"command": "orlet agent-hook x"}]}})");
    const Connector claude(Connector::Tool::claude);
    claude.connect(cli, home());
    claude.disconnect(home());
    const json root = getJSON(".claude/settings.json");
    EXPECT_EQ(root["hooks"]["Custom"], "keep me");
    EXPECT_EQ(root["hooks"]["Mixed"].size(), 2u);
}

// A label used for the test name and the failure message, paired with content that is not a JSON
// object.
struct UnreadableCase {
    const char* sentence;
    const char* content;
};

class ConnectorUnreadable : public TempHome, public testing::WithParamInterface<UnreadableCase> {};

// Each content is refused with one message naming the path, including "[1,2]" and a quoted string,
// which parse but are not objects. The backup is still written from the content, and disconnect
// refuses as well.
TEST_P(ConnectorUnreadable, RefusesAndLeavesTheFileUntouched) {
    put(".gemini/settings.json", GetParam().content);
    const Connector gemini(Connector::Tool::gemini);
    try {
        gemini.connect(cli, home());
        FAIL() << GetParam().sentence << ": connect did not refuse";
    } catch (const Connector::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  path(".gemini/settings.json").string() +
                      " isn't valid JSON, so Orlet left it alone. Fix it, then try again.");
    }
    EXPECT_EQ(get(".gemini/settings.json"), GetParam().content);
    EXPECT_EQ(get(".gemini/settings.json.orlet-backup"), GetParam().content)
        << "the backup is made before the check";
    EXPECT_THROW(gemini.disconnect(home()), Connector::Failure);
    EXPECT_EQ(get(".gemini/settings.json"), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectorUnreadable,
                         testing::Values(UnreadableCase{"an array", "[1,2]"},
                                         UnreadableCase{"a trailing comma", "{\"a\": 1,}"},
                                         UnreadableCase{"a string", "\"hooks\""},
                                         UnreadableCase{"only blanks", " \n"}),
                         test::SentenceName());

// Two connects append the block only once. Inside single quotes a quote is written as '\'' (close,
// escaped quote, reopen), so "/opt/it's/orlet" becomes '/opt/it'\''s/orlet'. The guard runs
// shell-init only in an interactive shell and only when the helper is executable. Disconnect
// removes the block byte for byte.
TEST_F(ConnectorFiles, TerminalBlockIsAppendedOnceAndRemovedByteForByte) {
    const std::string original = "export EDITOR=vim\n\nsource ~/.aliases\n";
    put(".zshrc", original);
    const Connector terminal(Connector::Tool::terminal);
    terminal.connect("/opt/it's/orlet", home());
    terminal.connect("/opt/it's/orlet", home());
    const std::string expectedBlock =
        "# >>> orlet >>> (added by Orlet: long commands pop up in the notch when they finish)\n"
        "[[ -o interactive && -x '/opt/it'\\''s/orlet' ]] && eval \"$('/opt/it'\\''s/orlet' "
        "shell-init zsh)\"\n"
        "# <<< orlet <<<\n";
    EXPECT_EQ(get(".zshrc"), original + expectedBlock);
    EXPECT_TRUE(terminal.isConnected(home()));

    terminal.disconnect(home());
    EXPECT_EQ(get(".zshrc"), original);
    EXPECT_FALSE(terminal.isConnected(home()));
}

// A file that ends without a line feed gets one before the block, so the block starts on its own
// line. Disconnect takes that added line feed away again.
TEST_F(ConnectorFiles, TerminalDisconnectRestoresAFileWithoutAFinalLineFeed) {
    const std::string original = fixture("zshrc-without-final-newline");
    ASSERT_NE(original.back(), '\n');
    put(".zshrc", original);
    const Connector terminal(Connector::Tool::terminal);
    terminal.connect(cli, home());
    EXPECT_EQ(get(".zshrc").substr(0, original.size() + 1), original + "\n");
    terminal.disconnect(home());
    EXPECT_EQ(get(".zshrc"), original);
}

// A block in the middle of the file is removed together with the one blank line that follows it,
// leaving the surrounding lines joined.
TEST_F(ConnectorFiles, TerminalBlockInTheMiddleIsRemovedWithTheBlankLineAfterIt) {
    const Connector terminal(Connector::Tool::terminal);
    const std::string before = "a\n";
    const std::string after = "b\n";
    put(".zshrc", before + Connector::block(cli) + "\n" + after);
    terminal.disconnect(home());
    EXPECT_EQ(get(".zshrc"), before + after);
}

// An opening marker with no closing one is refused. A later disconnect would treat the new block's
// closing marker as the end and delete the user's lines in between.
TEST_F(ConnectorFiles, AZshrcWithAnUnfinishedBlockIsRefused) {
    const std::string original = "# >>> orlet >>> mine\nexport A=1\nexport B=2\n";
    put(".zshrc", original);
    const Connector terminal(Connector::Tool::terminal);
    EXPECT_THROW(terminal.connect(cli, home()), Connector::Failure)
        << "disconnecting would take the user's lines down to the new block's end";
    EXPECT_EQ(get(".zshrc"), original);
}

// Connect and disconnect write through the symlink into its target and leave the link itself in
// place.
TEST_F(ConnectorFiles, ASymlinkedZshrcStaysALink) {
    put("dotfiles/zshrc", "setopt autocd\n");
    fs::create_symlink(path("dotfiles/zshrc"), path(".zshrc"));
    const Connector terminal(Connector::Tool::terminal);
    terminal.connect(cli, home());
    EXPECT_TRUE(fs::is_symlink(path(".zshrc")));
    EXPECT_TRUE(get("dotfiles/zshrc").starts_with("setopt autocd\n# >>> orlet >>>"));
    terminal.disconnect(home());
    EXPECT_TRUE(fs::is_symlink(path(".zshrc")));
    EXPECT_EQ(get("dotfiles/zshrc"), "setopt autocd\n");
}

// A missing zshrc is created holding only the block, with no leading line feed, and no backup is
// made.
TEST_F(ConnectorFiles, AMissingZshrcIsCreatedWithTheBlock) {
    Connector(Connector::Tool::terminal).connect(cli, home());
    EXPECT_EQ(get(".zshrc"), Connector::block(cli));
    EXPECT_FALSE(fs::exists(path(".zshrc.orlet-backup")));
}

// Disconnecting from an empty home creates no file for any tool; configPath is relative to the
// home.
TEST_F(ConnectorFiles, DisconnectingAMissingFileDoesNothing) {
    for (const Connector& connector : Connector::allCases()) {
        connector.disconnect(home());
        EXPECT_FALSE(fs::exists(path(connector.configPath()))) << connector.id();
    }
}

// Claude counts as installed only once its folder exists, while the terminal counts as installed
// even in an empty home.
TEST_F(ConnectorFiles, AToolIsInstalledWhenItsFolderExists) {
    const Connector claude(Connector::Tool::claude);
    EXPECT_FALSE(claude.isInstalled(home()));
    fs::create_directories(path(".claude"));
    EXPECT_TRUE(claude.isInstalled(home()));
    EXPECT_TRUE(Connector(Connector::Tool::terminal).isInstalled(home()));
}

// A plain file where ".codex" should be a folder makes connect throw
// std::filesystem::filesystem_error rather than Connector::Failure, and the file is not touched.
TEST_F(ConnectorFiles, AnUncreatableFolderIsReported) {
    put(".codex", "a file where the folder should be");
    EXPECT_THROW(Connector(Connector::Tool::codex).connect(cli, home()), fs::filesystem_error);
    EXPECT_EQ(get(".codex"), "a file where the folder should be");
}

// Gemini settings holding a comment are refused, since rewriting would drop the comment. The
// message ends with the hooks to add by hand.
TEST_F(ConnectorFiles, GeminiCommentedSettingsAreRefusedWithTheHooksToAddByHand) {
    const std::string commented = "// mine\n{\"theme\": \"Dracula\"}\n";
    put(".gemini/settings.json", commented);
    const Connector gemini(Connector::Tool::gemini);
    std::string message;
    try {
        gemini.connect(cli, home());
        FAIL() << "connect did not refuse";
    } catch (const Connector::Failure& failure) {
        message = failure.what();
    }
    EXPECT_TRUE(message.starts_with(path(".gemini/settings.json").string() +
                                    " has comments, which Orlet would lose by rewriting it"))
        << message;
    // The marker is 10 characters long (a line feed, "hooks" in quotes, a colon and a space), so
    // the substring starts at the JSON value. json::parse rejects trailing text, so the hooks must
    // be the last thing in the message.
    const std::size_t hooksAt = message.find("\n\"hooks\": ");
    ASSERT_NE(hooksAt, std::string::npos) << message;
    const json printed = json::parse(message.substr(hooksAt + 10));
    EXPECT_EQ(printed["BeforeTool"], json::parse(R"([{"matcher": ".*", "hooks": [{"type": "command",
                  "command": "'/opt/orlet/libexec/orlet/orlet' agent-hook gemini"}]}])"));
    EXPECT_EQ(printed.size(), 6u) << "one entry per event";
    EXPECT_EQ(get(".gemini/settings.json"), commented);

    try {
        gemini.disconnect(home());
        FAIL() << "disconnect did not refuse";
    } catch (const Connector::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("has comments"), std::string::npos);
    }
    EXPECT_EQ(get(".gemini/settings.json"), commented);
}

// A label, a file content that must be refused, and a piece of text the refusal message has to
// contain.
struct RefusedTextCase {
    const char* sentence;
    const char* content;
    const char* named; ///< what the message names
};

class ConnectorRefusedTexts : public TempHome,
                              public testing::WithParamInterface<RefusedTextCase> {};

// Writing these back would change the user's values, so the file is refused instead.
TEST_P(ConnectorRefusedTexts, AreLeftAsTheyAreWithTheReason) {
    // Duplicate keys, and numbers that cannot be written back unchanged, make connect refuse
    // instead of silently altering the user's values.
    const RefusedTextCase& c = GetParam();
    put(".claude/settings.json", c.content);
    try {
        Connector(Connector::Tool::claude).connect(cli, home());
        FAIL() << "connect did not refuse";
    } catch (const Connector::Failure& failure) {
        const std::string message = failure.what();
        // The message starts with the path and " holds the ", then names the offending key or
        // number.
        EXPECT_TRUE(message.starts_with(path(".claude/settings.json").string() + " holds the "))
            << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_NE(message.find("so Orlet left it alone"), std::string::npos) << message;
    }
    EXPECT_EQ(get(".claude/settings.json"), c.content);
}

// 123456789012345678901 exceeds the largest unsigned 64-bit value, 18446744073709551615. The pi
// literal has more digits than a double keeps. 1e400 is past the largest double, and 1e-400 is
// below the smallest positive one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectorRefusedTexts,
    testing::Values(
        RefusedTextCase{"a key given twice", R"({"model": "opus", "model": "sonnet"})",
                        R"(key "model" twice)"},
        RefusedTextCase{"a key given twice in a user's hook",
                        R"({"hooks": {"Stop": [{"hooks": [{"command": "a", "command": "b"}]}]}})",
                        R"(key "command" twice)"},
        RefusedTextCase{"an integer beyond 64 bits", R"({"env": {"ID": 123456789012345678901}})",
                        "number 123456789012345678901"},
        RefusedTextCase{"a fraction finer than a double", R"({"pi": 3.14159265358979323846})",
                        "number 3.14159265358979323846"},
        RefusedTextCase{"a number beyond the range of a double", R"({"huge": 1e400})",
                        "number 1e400"},
        RefusedTextCase{"a number below the smallest double", R"({"tiny": 1e-400})",
                        "number 1e-400"}),
    test::SentenceName());

// Numbers that write back to the same value are accepted. The comparisons are numeric, so 1e2 may
// be written as 100, and the unsigned 64-bit maximum and the signed 64-bit minimum keep their
// exact values.
TEST_F(ConnectorFiles, NumbersThatSurviveBeingWrittenBackAreCarriedOver) {
    put(".claude/settings.json",
        R"({"a": 1e2, "b": 0.1, "c": -0.0, "d": 18446744073709551615, "e": -9223372036854775808,
            "f": 2.5e-3})");
    Connector(Connector::Tool::claude).connect(cli, home());
    const json root = getJSON(".claude/settings.json");
    EXPECT_EQ(root["a"], 100.0);
    EXPECT_EQ(root["b"], 0.1);
    EXPECT_EQ(root["d"], 18446744073709551615ull);
    EXPECT_EQ(root["e"], std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(root["f"], 0.0025);
}

// The folder name, inside "apps", that holds a fake helper script.
struct OddPathCase {
    const char* sentence;
    const char* folder; ///< holds the helper
};

class ConnectorOddPaths : public TempHome, public testing::WithParamInterface<OddPathCase> {};

// The agents run a hook's command through a shell: whatever the helper's path, the command runs
// that helper once, with the sub-command as its arguments.
TEST_P(ConnectorOddPaths, TheWrittenCommandRunsTheHelperOnceThroughTheShell) {
    // The helper is a shell script that appends its arguments to $HOOK_LOG, and owner_all makes it
    // executable. For each JSON tool the stored command is run by /bin/sh -c with a small
    // environment. Setting x to "expanded" makes an unquoted "$x" in "cost$x" change the path, so
    // the run fails. A backquoted echo would run if left unquoted.
    const fs::path helper = path("apps") / GetParam().folder / "orlet";
    const fs::path log = path("hook.log");
    fs::create_directories(helper.parent_path());
    std::ofstream(helper) << "#!/bin/sh\necho \"$*\" >> \"$HOOK_LOG\"\n";
    fs::permissions(helper, fs::perms::owner_all);
    for (const Connector& connector : Connector::allCases()) {
        if (connector.tool() == Connector::Tool::terminal ||
            (connector.tool() == Connector::Tool::gemini &&
             helper.string().find('$') != std::string::npos)) {
            continue; // the zsh block has its own test; Gemini CLI refuses "$" (below)
        }
        connector.connect(helper.string(), home());
        // Cursor's event is the lowercase "stop"; at(0) throws when the event holds no command.
        const std::string command =
            commandsOf(getJSON(connector.configPath()),
                       connector.tool() == Connector::Tool::cursor ? "stop" : "SessionEnd")
                .at(0);
        // Cleared before each run, so the log must hold exactly one line: the helper ran once,
        // with "agent-hook" and the tool's id as its arguments.
        fs::remove(log);
        const auto run = test::ChildProcess::run(
            {"/bin/sh", "-c", command},
            {{"PATH", "/usr/bin:/bin"}, {"HOOK_LOG", log.string()}, {"x", "expanded"}});
        EXPECT_EQ(run.exitCode, 0) << connector.id() << ": " << command << "\n" << run.err;
        EXPECT_EQ(get("hook.log"), "agent-hook " + std::string(connector.id()) + "\n")
            << connector.id() << ": " << command;
        connector.disconnect(home());
        EXPECT_FALSE(connector.isConnected(home())) << connector.id();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectorOddPaths,
    testing::Values(OddPathCase{"a space", "with space"}, OddPathCase{"a single quote", "it's"},
                    OddPathCase{"a dollar sign", "cost$x"},
                    OddPathCase{"a backquote", "a`echo b`c"},
                    OddPathCase{"a double quote and a backslash", "say \"hi\\"}),
    test::SentenceName());

// A helper path holding "$" is refused for Gemini with a message naming the character. Unlike the
// JSON checks, this refusal comes before any backup is written.
TEST_F(ConnectorFiles, GeminiRefusesAHelperPathItWouldExpandNamingTheCharacter) {
    put(".gemini/settings.json", R"({"theme": "Dracula"})");
    try {
        Connector(Connector::Tool::gemini).connect("/home/me/$HOME/orlet", home());
        FAIL() << "connect did not refuse";
    } catch (const Connector::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("Gemini CLI expands the \"$\""),
                  std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(get(".gemini/settings.json"), R"({"theme": "Dracula"})");
    EXPECT_FALSE(fs::exists(path(".gemini/settings.json.orlet-backup")));
}

// A tool and two versions of its file, each with bytes that would change if re-serialized.
struct CycleCase {
    Connector::Tool tool;
    const char* before;  ///< the file as the user keeps it
    const char* changed; ///< the same file after the user edited it between two cycles
};

class ConnectorCycles : public TempHome, public testing::WithParamInterface<CycleCase> {};

// Four rounds, two with the first content and two with the edited one, each connecting twice then
// disconnecting. The backup must hold the bytes from before that round's first connect: renewed
// after the user's edit, and never overwritten by the second connect with Orlet's own file.
TEST_P(ConnectorCycles, EachDisconnectGivesBackTheBytesFromBeforeItsConnect) {
    const CycleCase& c = GetParam();
    const Connector connector(c.tool);
    const std::string file(connector.configPath());
    const std::string backup = file + ".orlet-backup";
    put(file, c.before);
    for (const std::string& expected : {std::string(c.before), std::string(c.before),
                                        std::string(c.changed), std::string(c.changed)}) {
        if (expected != get(file)) {
            put(file, expected);
        }
        connector.connect(cli, home());
        connector.connect(cli, home());
        EXPECT_EQ(get(backup), expected) << "the copy holds the file from before, never Orlet's";
        connector.disconnect(home());
        EXPECT_EQ(get(file), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ConnectorCycles,
    testing::Values(
        CycleCase{Connector::Tool::claude,
                  "{\n\t\"model\": \"opus\",\n\t\"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": "
                  "\"command\", \"command\": \"say done\"}]}]}\n}",
                  "{\"model\":\"sonnet\",\"hooks\":{\"Stop\":[]}}\n"},
        CycleCase{Connector::Tool::codex, "{}", "{ \"hooks\": {} }\n"},
        CycleCase{Connector::Tool::cursor, R"({"hooks": {"stop": [{"command": "mine"}]}})",
                  R"({"version": 2, "hooks": null})"},
        CycleCase{Connector::Tool::gemini, "{\"b\": 1, \"a\": [1, 2.50]}",
                  "{\"a\": \"\\u00e9\", \"hooks\": \"off\"}"},
        CycleCase{Connector::Tool::terminal, "export A=1", "export A=2\n\n"}),
    [](const auto& info) { return std::string(Connector(info.param.tool).id()); });

// With no file at first there is nothing to back up; a second connect, or a connect after
// disconnecting, must not back up Orlet's own file either.
TEST_F(ConnectorFiles, ASecondConnectNeverBacksUpOrletsOwnHooks) {
    const Connector claude(Connector::Tool::claude);
    claude.connect(cli, home());
    claude.connect("/elsewhere/orlet", home());
    EXPECT_FALSE(fs::exists(path(".claude/settings.json.orlet-backup")));
    claude.disconnect(home());
    claude.connect(cli, home());
    EXPECT_FALSE(fs::exists(path(".claude/settings.json.orlet-backup")));
}

// A backup that already holds Orlet's entries is not restored; disconnect strips the entries
// instead, and the next connect replaces that copy with the stripped file.
TEST_F(ConnectorFiles, AnOlderCopyHoldingOrletsHooksIsNeverGivenBack) {
    const std::string withHooks =
        R"({"model": "opus", "hooks": {"Stop": [{"hooks": [{"type": "command",
            "command": "/opt/orlet/orlet agent-hook claude"}]}]}})";
    put(".claude/settings.json", withHooks);
    put(".claude/settings.json.orlet-backup", withHooks);
    const Connector claude(Connector::Tool::claude);
    claude.disconnect(home());
    EXPECT_EQ(getJSON(".claude/settings.json"), (json{{"model", "opus"}}));

    const std::string clean = get(".claude/settings.json");
    claude.connect(cli, home());
    EXPECT_EQ(get(".claude/settings.json.orlet-backup"), clean) << "a clean copy replaces it";
}

// From an empty home, every tool's connect-twice-then-disconnect leaves neither file nor folder
// behind. A folder holding the user's other files stays, and a file that connect created is kept
// once the user has added a setting to it.
TEST_F(ConnectorFiles, FilesAndFoldersThatConnectingCreatedAreRemovedWhenEmpty) {
    for (const Connector& connector : Connector::allCases()) {
        connector.connect(cli, home());
        connector.connect(cli, home());
        connector.disconnect(home());
        EXPECT_FALSE(fs::exists(path(connector.configPath()))) << connector.id();
    }
    EXPECT_TRUE(fs::is_empty(home_)) << "no folder left behind";

    put(".codex/config.toml", "model = \"o3\"\n");
    const Connector codex(Connector::Tool::codex);
    codex.connect(cli, home());
    codex.disconnect(home());
    EXPECT_FALSE(fs::exists(path(".codex/hooks.json")));
    EXPECT_EQ(get(".codex/config.toml"), "model = \"o3\"\n") << "a folder in use stays";

    codex.connect(cli, home());
    json root = getJSON(".codex/hooks.json");
    root["other"] = true;
    // dump() writes compact JSON with the added key, so the file no longer matches what connect
    // wrote.
    put(".codex/hooks.json", root.dump());
    codex.disconnect(home());
    EXPECT_EQ(getJSON(".codex/hooks.json"), (json{{"other", true}}))
        << "a created file that got settings of the user's stays";
}

// Only exact forms count as Orlet's. An extra argument, a pipe, a bare name, another binary name,
// another tool's id or a quoted sub-command all stay the user's. A bare path, a double-quoted
// path, an unquoted path with a quote, and "claude-hook" are removed.
TEST_F(ConnectorFiles, OnlyTheCommandsOrletWritesCountAsOrlets) {
    const json users = json::parse(R"([
        "/home/me/bin/log-orlet-agent-hook",
        "/opt/orlet/orlet agent-hook claude --verbose",
        "tee -a ~/orlet.log | /opt/orlet/orlet agent-hook claude",
        "orlet agent-hook claude",
        "/opt/orlet/orlet-dev agent-hook claude",
        "/opt/orlet/orlet agent-hook codex",
        "'/opt/orlet/orlet' 'agent-hook' claude"])");
    json original = json::object();
    for (const json& command : users) {
        original["hooks"]["Stop"].push_back(
            {{"hooks", json::array({{{"type", "command"}, {"command", command}}})}});
    }
    // Written by earlier versions: a bare path, a path in double quotes, the older sub-command.
    json earlier = original;
    for (const char* command : {"/opt/orlet/libexec/orlet/orlet agent-hook claude",
                                "\"/my apps/orlet\" agent-hook claude",
                                "/opt/it's/orlet agent-hook claude", "/Apps/orlet claude-hook"}) {
        earlier["hooks"]["Stop"].push_back(
            {{"hooks", json::array({{{"type", "command"}, {"command", command}}})}});
    }
    put(".claude/settings.json", earlier.dump());
    const Connector claude(Connector::Tool::claude);
    claude.disconnect(home());
    EXPECT_EQ(getJSON(".claude/settings.json"), original);

    claude.connect(cli, home());
    std::vector<std::string> expected = users.get<std::vector<std::string>>();
    expected.push_back(hook + "claude");
    EXPECT_EQ(commandsOf(getJSON(".claude/settings.json"), "Stop"), expected);
    claude.disconnect(home());
    EXPECT_EQ(getJSON(".claude/settings.json"), original);
}

// How a test file is locked: no permissions, write only, read only, or owned by another user.
enum class Lock { unreadable, writeOnly, readOnly, otherOwner };

struct LockedCase {
    const char* sentence;
    Connector::Tool tool;
    Lock lock;
};

class ConnectorLockedFiles : public TempHome, public testing::WithParamInterface<LockedCase> {
protected:
    // Why this user cannot show the case, or nothing once the file is locked.
    static std::optional<std::string> lock(const fs::path& file, Lock lock) {
        // Root ignores permission bits, so each kind of lock can be shown only as root or only as
        // another user.
        const bool root = ::geteuid() == 0;
        if (lock == Lock::otherOwner) {
            if (!root) {
                return "only root can give a file to another user";
            }
            // Gives the file to a user and group other than root and lets only that owner read and
            // write it.
            EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            EXPECT_EQ(::chmod(file.c_str(), 0600), 0);
            return std::nullopt;
        }
        if (root) {
            return "permission bits do not stop root; the other-owner cases show this as root";
        }
        // unreadable maps to 0000, writeOnly to 0200 (owner write only), and readOnly to 0400
        // (owner read only).
        const mode_t mode = lock == Lock::unreadable ? 0000 : lock == Lock::writeOnly ? 0200 : 0400;
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return std::nullopt;
    }
};

// One cycle runs first so a backup exists, then the file is locked. Connect must refuse with a
// message naming the path, and disconnect may refuse or succeed. Either way the same file must
// remain, with its owner, mode and content unchanged.
TEST_P(ConnectorLockedFiles, AreRefusedAndLeftAsTheyWere) {
    const LockedCase& c = GetParam();
    const Connector connector(c.tool);
    const std::string file(connector.configPath());
    const std::string original =
        c.tool == Connector::Tool::terminal ? "export EDITOR=vim\n" : R"({"model": "opus"})";
    put(file, original);
    // Through one cycle first, as the user's own files have been: the copy from before exists.
    connector.connect(cli, home());
    connector.disconnect(home());
    ASSERT_EQ(get(file), original);
    // Skipped when the current user cannot produce this kind of lock.
    if (const std::optional<std::string> skip = lock(path(file), c.lock)) {
        GTEST_SKIP() << *skip;
    }
    struct stat before {};
    ASSERT_EQ(::stat(path(file).c_str(), &before), 0);

    try {
        connector.connect(cli, home());
        // ADD_FAILURE instead of FAIL, so the checks that the file was left alone still run.
        ADD_FAILURE() << "connect did not refuse";
    } catch (const Connector::Failure& failure) {
        const std::string message = failure.what();
        EXPECT_TRUE(message.starts_with(path(file).string() + " ")) << message;
        EXPECT_NE(message.find("so Orlet left it alone"), std::string::npos) << message;
    }
    try {
        connector.disconnect(home());
    } catch (const Connector::Failure&) {
        // An unreadable file may hold Orlet's entries: refusing is right too.
    }
    EXPECT_FALSE(connector.isConnected(home()));

    struct stat after {};
    ASSERT_EQ(::stat(path(file).c_str(), &after), 0);
    // A write that replaces the file through a new one would give it a new inode even with the
    // same content.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ::chmod(path(file).c_str(), 0600);
    EXPECT_EQ(get(file), original);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectorLockedFiles,
    testing::Values(
        LockedCase{"an unreadable settings file", Connector::Tool::claude, Lock::unreadable},
        LockedCase{"a write-only settings file", Connector::Tool::claude, Lock::writeOnly},
        LockedCase{"a write-only zshrc", Connector::Tool::terminal, Lock::writeOnly},
        LockedCase{"a read-only settings file", Connector::Tool::codex, Lock::readOnly},
        LockedCase{"a settings file of another user", Connector::Tool::claude, Lock::otherOwner},
        LockedCase{"a zshrc of another user", Connector::Tool::terminal, Lock::otherOwner}),
    test::SentenceName());

// Opening a FIFO for reading blocks until a writer appears, so connect must refuse without
// waiting, and the FIFO stays in place.
TEST_F(ConnectorFiles, APipeWhereTheZshrcShouldBeIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path(".zshrc").c_str(), 0600), 0);
    const Connector terminal(Connector::Tool::terminal);
    EXPECT_THROW(terminal.connect(cli, home()), Connector::Failure);
    EXPECT_FALSE(terminal.isConnected(home()));
    EXPECT_TRUE(fs::is_fifo(path(".zshrc")));
}

// allCases yields the five tools in this order, and fromID maps each id back to an equal
// Connector. Ids are case-sensitive, so "Claude" finds none. afterConnecting holds follow-up text
// only for tools that need a manual step, as Codex does here.
TEST(Connector, DescribesEachTool) {
    std::vector<std::string> ids;
    for (const Connector& connector : Connector::allCases()) {
        ids.emplace_back(connector.id());
        EXPECT_EQ(Connector::fromID(connector.id()), connector);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"claude", "codex", "cursor", "gemini", "terminal"}));
    EXPECT_FALSE(Connector::fromID("Claude"));
    EXPECT_EQ(Connector(Connector::Tool::codex).afterConnecting(),
              "In Codex, type /hooks once and trust Orlet's hook.");
    EXPECT_FALSE(Connector(Connector::Tool::claude).afterConnecting());
    EXPECT_EQ(Connector(Connector::Tool::terminal).title(), "Terminal (zsh)");
}

} // namespace
} // namespace orlet
