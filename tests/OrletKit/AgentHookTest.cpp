/*
 * Tests AgentHook, which turns one hook payload from an agent into at most one ActivityMessage.
 * Most cases compare the message's full wire line, whose JSON keys come out alphabetically, so one
 * string checks every field. Per-agent suites cover event names, ids and outcomes; DescribeTool
 * covers the short phrase for a tool call; other tests check that long or huge texts are cut by
 * characters, not bytes, into one line of bounded length.
 */
#include "OrletKit/AgentHook.h"

#include "OrletKit/ClaudeHook.h"
#include "OrletKit/Graphemes.h"
#include "TestNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orlet {
namespace {

using nlohmann::json;

// The wire line without its line feed: compares every field at once and reads well on failure.
std::string translate(const json& payload, Agent agent) {
    // An ignored event yields no message and reads as an empty string, which is how a HookCase
    // with expected "" is matched.
    const std::vector<ActivityMessage> messages = AgentHook::messages(payload, agent);
    if (messages.empty()) {
        return "";
    }
    EXPECT_EQ(messages.size(), 1u);
    std::string line = messages.front().line();
    // line() ends with a line feed, which is dropped here so that the expected strings can be
    // written without it.
    line.pop_back();
    return line;
}

struct HookCase {
    const char* sentence;
    Agent agent;
    json payload;
    const char* expected; // "" for no message
};

class AgentHookMessages : public testing::TestWithParam<HookCase> {};

TEST_P(AgentHookMessages, TranslatesTheEvent) {
    EXPECT_EQ(translate(GetParam().payload, GetParam().agent), GetParam().expected)
        << GetParam().sentence;
}

// The session id is longer than ids get. Only its first 12 characters survive, so the id becomes
// "claude-0123456789ab".
const json session = {{"session_id", "0123456789abcdefXYZ"}, {"cwd", "/home/me/src/orlet"}};

// The payload starts from the shared session. The extra fields are merged last, so they override
// any key of the same name.
json event(const char* name, json extra = json::object()) {
    json payload = session;
    payload["hook_event_name"] = name;
    payload.update(extra);
    return payload;
}

// For the claude agent, the subtitle is the last component of cwd, a line feed in the prompt
// becomes a blank, and running or waiting updates carry a ttl of 1800. An id falls back to
// conversation_id, then to "default". Unknown names, including ones differing only in case, a
// missing or non-string name, and a payload that is not an object all give no message.
INSTANTIATE_TEST_SUITE_P(
    Claude, AgentHookMessages,
    testing::Values(
        HookCase{
            "a prompt starts an agent activity named after the folder", Agent::claude,
            event("UserPromptSubmit", {{"prompt", "Fix the\nbuild"}}),
            R"({"id":"claude-0123456789ab","kind":"agent","state":"running","step":"Fix the build","subtitle":"orlet","title":"Claude","ttl":1800,"type":"activity.start","v":1})"},
        HookCase{
            "a tool call becomes the step", Agent::claude,
            event("PreToolUse", {{"tool_name", "Bash"}, {"tool_input", {{"command", "make -j2"}}}}),
            R"({"id":"claude-0123456789ab","state":"running","step":"$ make -j2","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "after a tool the agent is working without a step", Agent::claude, event("PostToolUse"),
            R"({"id":"claude-0123456789ab","state":"running","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "a notification means the agent waits for the user", Agent::claude,
            event("Notification", {{"message", "Claude needs your permission to use Bash"}}),
            R"({"id":"claude-0123456789ab","state":"waiting","step":"Claude needs your permission to use Bash","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "stop ends the activity as done", Agent::claude, event("Stop"),
            R"({"id":"claude-0123456789ab","message":"Done","result":"done","type":"activity.end","v":1})"},
        HookCase{
            "the end of a session ends quietly as cancelled", Agent::claude, event("SessionEnd"),
            R"({"id":"claude-0123456789ab","quiet":true,"result":"cancelled","type":"activity.end","v":1})"},
        HookCase{"an event of another agent gives nothing", Agent::claude,
                 event("PermissionRequest"), ""},
        HookCase{"event names are case-sensitive", Agent::claude, event("stop"), ""},
        HookCase{"no event name gives nothing", Agent::claude, session, ""},
        HookCase{"an event name of the wrong type gives nothing", Agent::claude,
                 json{{"hook_event_name", 3}}, ""},
        HookCase{"a payload that is not an object gives nothing", Agent::claude,
                 json::array({1, 2}), ""},
        HookCase{
            "without any session the id ends in default", Agent::claude,
            json{{"hook_event_name", "Stop"}},
            R"({"id":"claude-default","message":"Done","result":"done","type":"activity.end","v":1})"},
        HookCase{
            "a conversation id stands in for the session", Agent::claude,
            json{{"hook_event_name", "Stop"}, {"conversation_id", "conv"}},
            R"({"id":"claude-conv","message":"Done","result":"done","type":"activity.end","v":1})"}),
    test::SentenceName());

INSTANTIATE_TEST_SUITE_P(
    Codex, AgentHookMessages,
    testing::Values(
        HookCase{
            "a permission request names the tool", Agent::codex,
            event("PermissionRequest", {{"tool_name", "shell"}}),
            R"({"id":"codex-0123456789ab","state":"waiting","step":"Codex wants to use shell","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "a permission request without a tool", Agent::codex, event("PermissionRequest"),
            R"({"id":"codex-0123456789ab","state":"waiting","step":"Codex wants to use a tool","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "an interrupt is announced as stopped", Agent::codex, event("Interrupt"),
            R"({"id":"codex-0123456789ab","message":"Stopped","result":"cancelled","type":"activity.end","v":1})"},
        HookCase{"codex has no notification event", Agent::codex, event("Notification"), ""}),
    test::SentenceName());

// For cursor, the subtitle comes from the first workspace root. The stop status picks the result:
// "error" fails, "aborted" cancels, and any other status is done.
INSTANTIATE_TEST_SUITE_P(
    Cursor, AgentHookMessages,
    testing::Values(
        HookCase{
            "the folder comes from the workspace roots", Agent::cursor,
            json{{"hook_event_name", "beforeSubmitPrompt"},
                 {"conversation_id", "c1"},
                 {"workspace_roots", {"/w/site", "/w/other"}},
                 {"prompt", "hi"}},
            R"({"id":"cursor-c1","kind":"agent","state":"running","step":"hi","subtitle":"site","title":"Cursor","ttl":1800,"type":"activity.start","v":1})"},
        HookCase{
            "a shell execution shows the command", Agent::cursor,
            json{{"hook_event_name", "afterShellExecution"},
                 {"conversation_id", "c1"},
                 {"command", "npm\ntest"}},
            R"({"id":"cursor-c1","state":"running","step":"$ npm test","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "a file edit names the file", Agent::cursor,
            json{{"hook_event_name", "afterFileEdit"},
                 {"conversation_id", "c1"},
                 {"file_path", "/w/site/index.html"}},
            R"({"id":"cursor-c1","state":"running","step":"Editing index.html","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "stop with an error fails", Agent::cursor,
            json{{"hook_event_name", "stop"}, {"conversation_id", "c1"}, {"status", "error"}},
            R"({"id":"cursor-c1","message":"Failed","result":"failed","type":"activity.end","v":1})"},
        HookCase{
            "stop when aborted is cancelled", Agent::cursor,
            json{{"hook_event_name", "stop"}, {"conversation_id", "c1"}, {"status", "aborted"}},
            R"({"id":"cursor-c1","message":"Stopped","result":"cancelled","type":"activity.end","v":1})"},
        HookCase{
            "stop with any other status is done", Agent::cursor,
            json{{"hook_event_name", "stop"}, {"conversation_id", "c1"}, {"status", "completed"}},
            R"({"id":"cursor-c1","message":"Done","result":"done","type":"activity.end","v":1})"}),
    test::SentenceName());

INSTANTIATE_TEST_SUITE_P(
    Gemini, AgentHookMessages,
    testing::Values(
        HookCase{
            "a notification without a message says the agent needs you", Agent::gemini,
            event("Notification"),
            R"({"id":"gemini-0123456789ab","state":"waiting","step":"Gemini needs you","ttl":1800,"type":"activity.update","v":1})"},
        HookCase{
            "after the agent it is done", Agent::gemini, event("AfterAgent"),
            R"({"id":"gemini-0123456789ab","message":"Done","result":"done","type":"activity.end","v":1})"}),
    test::SentenceName());

// The twenty lines come to 230 bytes, so resize only shortens the text to 200 and adds no 'x'. The
// step keeps 79 characters plus the ellipsis, with each line feed turned into a blank.
TEST(AgentHookMessages, ALongMultiLinePromptBecomesOneLineOfEightyCharacters) {
    std::string prompt;
    for (int i = 0; i < 20; ++i) {
        prompt += "line " + std::to_string(i) + " abc\n";
    }
    prompt.resize(200, 'x');
    const auto messages =
        AgentHook::messages(event("UserPromptSubmit", {{"prompt", prompt}}), Agent::claude);
    ASSERT_EQ(messages.size(), 1u);
    const std::string& step = *messages.front().step;
    EXPECT_EQ(Graphemes::count(step), 80u);
    EXPECT_TRUE(step.ends_with("\u2026"));
    EXPECT_EQ(step.find('\n'), std::string::npos);
    EXPECT_TRUE(step.starts_with("line 0 abc line 1 abc"));
}

// One hundred emoji are cut to 79 whole ones plus the ellipsis. The id keeps twelve e-with-accent
// clusters, the same 12-character cap as for plain ids, without an ellipsis.
TEST(AgentHookMessages, CutsPromptsAndSessionsBetweenCharactersNotBytes) {
    // Each family emoji is one character of 25 bytes; a byte cut would corrupt it.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    std::string prompt;
    std::string sessionID;
    for (int i = 0; i < 100; ++i) {
        prompt += family;
        sessionID += "e\u0301";
    }
    json payload = event("UserPromptSubmit", {{"prompt", prompt}});
    payload["session_id"] = sessionID;
    const auto messages = AgentHook::messages(payload, Agent::claude);
    ASSERT_EQ(messages.size(), 1u);
    std::string expectedStep;
    for (int i = 0; i < 79; ++i) {
        expectedStep += family;
    }
    EXPECT_EQ(*messages.front().step, expectedStep + "\u2026");
    std::string expectedID = "claude-";
    for (int i = 0; i < 12; ++i) {
        expectedID += "e\u0301";
    }
    EXPECT_EQ(*messages.front().id, expectedID);
}

// ClaudeHook::ttl is the 1800 that appears in every running or waiting update above.
TEST(AgentHookMessages, ClaudeHookIsTheClaudeTranslation) {
    const json payload = event("PreToolUse", {{"tool_name", "Read"}});
    EXPECT_EQ(ClaudeHook::messages(payload), AgentHook::messages(payload, Agent::claude));
    EXPECT_EQ(ClaudeHook::ttl, 1800);
}

struct ToolCase {
    const char* sentence;
    std::optional<std::string> name;
    json input;
    const char* phrase;
};

class DescribeTool : public testing::TestWithParam<ToolCase> {};

TEST_P(DescribeTool, GivesAShortPhrase) {
    EXPECT_EQ(AgentHook::describeTool(GetParam().name, GetParam().input), GetParam().phrase)
        << GetParam().sentence;
}

// Commands get a "$ " prefix and a 60-character cap that includes it: 58 a's fit exactly, and 70
// become 57 a's plus an ellipsis. A command that is neither a string nor an array of strings
// leaves just the prefix. A path of the wrong type counts as "a file" even when the other key
// holds a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeTool,
    testing::Values(
        ToolCase{"no name means working", std::nullopt, json(), "Working"},
        ToolCase{"a command array is joined with spaces", "Bash",
                 json{{"command", {"git", "status"}}}, "$ git status"},
        ToolCase{"a command of another type is empty", "exec_command", json{{"command", 7}}, "$ "},
        ToolCase{"a mixed command array is empty", "shell", json{{"command", {"ls", 1}}}, "$ "},
        ToolCase{"a long command is cut to sixty characters", "Bash",
                 json{{"command", std::string(70, 'a')}},
                 "$ aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026"},
        ToolCase{"a command of exactly fifty-eight characters stays whole", "Bash",
                 json{{"command", std::string(58, 'a')}},
                 "$ aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        ToolCase{"read without input reads a file", "Read", json(), "Reading a file"},
        ToolCase{"edit names the last path component", "Edit", json{{"path", "/a/b/c.txt"}},
                 "Editing c.txt"},
        ToolCase{"file_path wins over path", "Write",
                 json{{"path", "/x/p.txt"}, {"file_path", "/x/f.txt"}}, "Editing f.txt"},
        ToolCase{"a present path of the wrong type is a file", "read_file",
                 json{{"file_path", 3}, {"path", "/x/p.txt"}}, "Reading a file"},
        ToolCase{"search tools search", "Grep", json(), "Searching"},
        ToolCase{"web tools browse", "google_web_search", json(), "Browsing the web"},
        ToolCase{"task runs a subagent", "Task", json(), "Running a subagent"},
        ToolCase{"todo lists plan", "write_todos", json(), "Planning"},
        ToolCase{"an MCP tool uses its last name piece", "mcp__files__open", json(), "Using open"},
        ToolCase{"tool names are case-sensitive", "bash", json(), "bash"},
        ToolCase{"an unlisted tool comes back unchanged", "Frobnicate", json(), "Frobnicate"}),
    test::SentenceName());

// Names and paths an agent hands over come back as one short line, whatever their size: a
// step or subtitle of megabytes made the helper's line too long for the application.
struct HugeCase {
    const char* sentence;
    Agent agent;
    json payload;
    // After a blank replaces the line feed, the two-megabyte text starts "ab cdxxx".
    const char* begins; // what the shortened step or subtitle starts with
    // The cap is 80 for steps and 60 for subtitles.
    std::size_t limit;  // its length in characters, the ellipsis included
    const char* key;    // "step" or "subtitle"
};

class AgentHookHugeTexts : public testing::TestWithParam<HugeCase> {};

// Beyond the character cap, the whole wire line must stay under 1024 bytes, so no field lets a
// huge input through.
TEST_P(AgentHookHugeTexts, AreShortenedToOneLine) {
    const std::vector<ActivityMessage> messages =
        AgentHook::messages(GetParam().payload, GetParam().agent);
    ASSERT_EQ(messages.size(), 1u) << GetParam().sentence;
    const ActivityMessage& message = messages.front();
    const std::optional<std::string>& text =
        std::string_view(GetParam().key) == "step" ? message.step : message.subtitle;
    ASSERT_TRUE(text) << GetParam().sentence;
    EXPECT_EQ(Graphemes::count(*text), GetParam().limit) << GetParam().sentence;
    EXPECT_TRUE(text->starts_with(GetParam().begins)) << *text;
    EXPECT_TRUE(text->ends_with("\u2026")) << GetParam().sentence;
    EXPECT_EQ(text->find('\n'), std::string::npos) << GetParam().sentence;
    EXPECT_LT(message.line().size(), 1024u) << GetParam().sentence;
}

const std::string twoMegabytes = "ab\ncd" + std::string(2 * 1024 * 1024, 'x');

// Path inputs keep only their last component, so the "/a/" or "/w/" prefix disappears. A workspace
// root with a trailing slash still gives its last name. The prefixes "Using ", "Editing " and
// "Codex wants to use " count towards the 80 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentHookHugeTexts,
    testing::Values(
        HugeCase{"an unlisted tool name", Agent::claude,
                 event("PreToolUse", {{"tool_name", twoMegabytes}}), "ab cdxxx", 80, "step"},
        HugeCase{"an MCP tool name", Agent::gemini,
                 event("BeforeTool", {{"tool_name", "mcp__files__" + twoMegabytes}}),
                 "Using ab cdxxx", 80, "step"},
        HugeCase{"a file to edit", Agent::claude,
                 event("PreToolUse", {{"tool_name", "Edit"},
                                      {"tool_input", {{"file_path", "/a/" + twoMegabytes}}}}),
                 "Editing ab cdxxx", 80, "step"},
        HugeCase{
            "a file to read", Agent::codex,
            event("PreToolUse", {{"tool_name", "Read"}, {"tool_input", {{"path", twoMegabytes}}}}),
            "Reading ab cdxxx", 80, "step"},
        HugeCase{"a file Cursor edited", Agent::cursor,
                 json{{"hook_event_name", "afterFileEdit"}, {"file_path", "/w/" + twoMegabytes}},
                 "Editing ab cdxxx", 80, "step"},
        HugeCase{"a tool Codex asks for", Agent::codex,
                 event("PermissionRequest", {{"tool_name", twoMegabytes}}),
                 "Codex wants to use ab cdxxx", 80, "step"},
        HugeCase{"the working folder", Agent::claude,
                 json{{"hook_event_name", "UserPromptSubmit"}, {"cwd", "/home/" + twoMegabytes}},
                 "ab cdxxx", 60, "subtitle"},
        HugeCase{"a workspace root", Agent::cursor,
                 json{{"hook_event_name", "beforeSubmitPrompt"},
                      {"workspace_roots", {twoMegabytes + "/"}}},
                 "ab cdxxx", 60, "subtitle"}),
    test::SentenceName());

// One letter under a megabyte of accents is one character; it is cut all the same.
TEST(AgentHookMessages, ACharacterOfMegabytesIsCutToo) {
    // The text is "a" followed by 1024 * 1024 combining acute accents, which is one character of
    // about two megabytes.
    std::string heavy = "a";
    for (int i = 0; i < 1024 * 1024; ++i) {
        heavy += "\u0301";
    }
    const json payloads[] = {
        event("PreToolUse", {{"tool_name", heavy}}),
        event("UserPromptSubmit", {{"cwd", "/src/" + heavy}, {"prompt", heavy}}),
        json{{"hook_event_name", "Stop"}, {"session_id", heavy}},
        event("Notification", {{"message", heavy}}),
    };
    for (const json& payload : payloads) {
        const std::vector<ActivityMessage> messages = AgentHook::messages(payload, Agent::claude);
        ASSERT_EQ(messages.size(), 1u);
        const std::string line = messages.front().line();
        // Being one character, the text cannot be cut at a character boundary. The line must still
        // stay under 16 KiB and decode back, without its line feed, as a valid message.
        EXPECT_LT(line.size(), 16u * 1024) << payload["hook_event_name"];
        EXPECT_TRUE(ActivityMessage::decode(std::string_view(line).substr(0, line.size() - 1)));
    }
}

// Exactly 80 characters of tool name and 60 of folder name sit at the caps and come back
// unchanged, with no ellipsis.
TEST(AgentHookMessages, ShortNamesAndFoldersStayWhole) {
    const std::string name(80, 'n');
    const auto tool =
        AgentHook::messages(event("PreToolUse", {{"tool_name", name}}), Agent::claude);
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_EQ(tool.front().step, name);
    const std::string folder(60, 'f');
    const auto start = AgentHook::messages(
        json{{"hook_event_name", "UserPromptSubmit"}, {"cwd", "/src/" + folder}}, Agent::claude);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start.front().subtitle, folder);
}

// fileName takes a pointer to the JSON value. A number and a null pointer both give the fallback
// "a file".
TEST(AgentHookFileName, TakesTheLastPathComponentOfStringsOnly) {
    const json path = "/a/b/report.pdf";
    const json number = 4;
    EXPECT_EQ(AgentHook::fileName(&path), "report.pdf");
    EXPECT_EQ(AgentHook::fileName(&number), "a file");
    EXPECT_EQ(AgentHook::fileName(nullptr), "a file");
}

} // namespace
} // namespace orlet
