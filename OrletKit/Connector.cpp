/*
 * Connects and disconnects Orlet's hooks in each tool's settings file under a home folder: JSON
 * hook entries for the four agent tools, and a marked zsh block in .zshrc for the terminal.
 * Connecting reads the file and refuses one it cannot carry over whole or write back with the same
 * owner. It saves the bytes from before Orlet's entries as a backup, then rewrites the file
 * through AtomicFile. Disconnecting removes only entries whose command has the form connecting
 * writes. When nothing else changed, it restores the backup bytes or deletes a file that
 * connecting created. Refusals are thrown as Connector::Failure with the path in the message.
 */
#include "OrletKit/Connector.h"

#include "OrletKit/AtomicFile.h"
#include "OrletKit/ShellHook.h"
#include "OrletKit/StrictJson.h"
#include "OrletKit/Text.h"
#include "OrletKit/Utf8.h"

#include <nlohmann/json.hpp>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A matcher, when present, is written as the entry's "matcher" key; cursor entries have no
// matcher.
struct HookEvent {
    std::string_view name;
    std::optional<std::string_view> matcher;
};

// Each tool's event names, in the order connected appends entries to them.
constexpr std::array<HookEvent, 6> claudeEvents{{{"UserPromptSubmit", {}},
                                                 {"PreToolUse", "*"},
                                                 {"PostToolUse", "*"},
                                                 {"Notification", {}},
                                                 {"Stop", {}},
                                                 {"SessionEnd", {}}}};
constexpr std::array<HookEvent, 7> codexEvents{{{"UserPromptSubmit", {}},
                                                {"PreToolUse", {}},
                                                {"PostToolUse", {}},
                                                {"PermissionRequest", {}},
                                                {"Stop", {}},
                                                {"Interrupt", {}},
                                                {"SessionEnd", {}}}};
constexpr std::array<HookEvent, 6> cursorEvents{{{"beforeSubmitPrompt", {}},
                                                 {"afterShellExecution", {}},
                                                 {"afterFileEdit", {}},
                                                 {"postToolUse", {}},
                                                 {"stop", {}},
                                                 {"sessionEnd", {}}}};
constexpr std::array<HookEvent, 6> geminiEvents{{{"BeforeAgent", {}},
                                                 {"BeforeTool", ".*"},
                                                 {"AfterTool", ".*"},
                                                 {"Notification", {}},
                                                 {"AfterAgent", {}},
                                                 {"SessionEnd", {}}}};

// The terminal has no events, so connected adds nothing for it.
std::span<const HookEvent> events(Connector::Tool tool) {
    switch (tool) {
    case Connector::Tool::claude:
        return claudeEvents;
    case Connector::Tool::codex:
        return codexEvents;
    case Connector::Tool::cursor:
        return cursorEvents;
    case Connector::Tool::gemini:
        return geminiEvents;
    case Connector::Tool::terminal:
        break;
    }
    return {};
}

// allCases and fromID walk this list in this order.
constexpr std::array<Connector, 5> connectors{Connector::Tool::claude, Connector::Tool::codex,
                                              Connector::Tool::cursor, Connector::Tool::gemini,
                                              Connector::Tool::terminal};

// The helper's path from the first word of a hook command, in the forms Orlet has written:
// single-quoted for the shell ('it'\''s'), and, before that, bare or in double quotes.
std::optional<std::string> helperPath(std::string_view word) {
    // Consumes quoted segments and \' escapes alternately until the word ends. For example
    // 'it'\''s' yields "it", then ', then "s", giving "it's". An unclosed quote, or any text
    // outside quotes other than \', gives nothing.
    if (word.starts_with('\'')) {
        std::string path;
        std::size_t at = 0;
        while (at < word.size()) {
            if (word[at] == '\'') {
                const std::size_t close = word.find('\'', at + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                path.append(word.substr(at + 1, close - at - 1));
                at = close + 1;
            } else if (word.substr(at, 2) == "\\'") {
                path += '\'';
                at += 2;
            } else {
                return std::nullopt;
            }
        }
        return path;
    }
    // Double quotes are accepted only around the whole word, with no quote inside it.
    if (word.starts_with('"')) {
        if (word.size() < 2 || !word.ends_with('"') ||
            word.substr(1, word.size() - 2).find('"') != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(word.substr(1, word.size() - 2));
    }
    // A bare word holding whitespace could not have been the whole first word.
    if (word.find_first_of(" \t\n") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(word);
}

// Orlet's own entries are the exact command connecting writes: the absolute path of a helper
// named "orlet", then the sub-command for this tool and nothing else. A user's hook that merely
// mentions orlet and agent-hook is not one of them.
bool isOrletCommand(const json& entry, std::string_view id) {
    const auto command = entry.find("command");
    if (command == entry.end() || !command->is_string()) {
        return false;
    }
    const std::string_view text = command->get_ref<const std::string&>();
    // Example with id "codex": the text "'/opt/x/orlet' agent-hook codex" ends with " agent-hook
    // codex", which leaves the word "'/opt/x/orlet'". That unquotes to "/opt/x/orlet", which is
    // absolute and named orlet, so the entry matches.
    const std::string agentHook = " agent-hook " + std::string(id);
    std::string_view word;
    if (text.ends_with(agentHook)) {
        word = text.substr(0, text.size() - agentHook.size());
    } else if (id == "claude" && text.ends_with(" claude-hook")) {
        word = text.substr(0, text.size() - std::string_view(" claude-hook").size());
    } else {
        return false;
    }
    const std::optional<std::string> path = helperPath(word);
    return path && path->starts_with('/') && fs::path(*path).filename() == "orlet";
}

// An empty array counts as an array of objects.
bool isArrayOfObjects(const json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const json& element : value) {
        if (!element.is_object()) {
            return false;
        }
    }
    return true;
}

// Drops this application's entries from a hooks object; other values stay as they are. A group
// or event is dropped only when it became empty here: the user's own empty ones stay.
json removingOrlet(const json& hooks, std::string_view id) {
    // Handles two shapes: groups that hold a "hooks" array, and flat entries that carry "command"
    // directly, as Cursor uses. Example: a group whose hooks were [ours] is dropped, a group whose
    // hooks were [] stays, and an event whose list empties only through this removal is dropped.
    json result = json::object();
    for (const auto& [event, value] : hooks.items()) {
        if (!isArrayOfObjects(value)) {
            result[event] = value;
            continue;
        }
        json kept = json::array();
        for (const json& group : value) {
            const auto inner = group.find("hooks");
            if (inner != group.end() && isArrayOfObjects(*inner)) {
                json innerKept = json::array();
                for (const json& entry : *inner) {
                    if (!isOrletCommand(entry, id)) {
                        innerKept.push_back(entry);
                    }
                }
                if (!innerKept.empty() || inner->empty()) {
                    json copy = group;
                    copy["hooks"] = std::move(innerKept);
                    kept.push_back(std::move(copy));
                }
            } else if (!isOrletCommand(group, id)) {
                kept.push_back(group);
            }
        }
        if (!kept.empty() || value.empty()) {
            result[event] = std::move(kept);
        }
    }
    return result;
}

// A static empty object lets a reference be returned when "hooks" is missing or is not an object.
const json& hooksOf(const json& root) {
    static const json none = json::object();
    const auto hooks = root.find("hooks");
    return hooks != root.end() && hooks->is_object() ? *hooks : none;
}

// Whether a settings object holds none of this application's entries.
bool isClean(const json& root, std::string_view id) {
    const json& hooks = hooksOf(root);
    // removingOrlet copies everything it does not drop, so equality holds exactly when nothing was
    // removed.
    return removingOrlet(hooks, id) == hooks;
}

bool hasBlock(std::string_view text) {
    return text.find(Connector::blockStart) != std::string_view::npos;
}

std::string pretty(const json& root) {
    // Two-space indent, bytes that are not UTF-8 replaced rather than thrown on, and a final line
    // feed.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

fs::path backupPath(const fs::path& file) {
    // Example: .zshrc gets the backup .zshrc.orlet-backup beside it.
    return file.string() + ".orlet-backup";
}

[[noreturn]] void refuse(const fs::path& path, const std::string& reason) {
    throw Connector::Failure(path, reason);
}

// Refuses a settings text a rewrite would not carry over whole. `byHand` says what to do instead
// for a file with comments, which only Gemini CLI accepts.
[[noreturn]] void unusable(const fs::path& path, const StrictJson::Parsed& parsed,
                           Connector::Tool tool, const std::string& byHand) {
    // The limit passed to Text::shortened for the key or number quoted in a refusal.
    constexpr std::size_t shown = 60;
    switch (parsed.fault) {
    case StrictJson::Fault::commented:
        // A commented file refuses with its own advice only for Gemini CLI. For the other tools it
        // falls through to the plain invalid-JSON Failure.
        if (tool == Connector::Tool::gemini) {
            refuse(path, "has comments, which Orlet would lose by rewriting it, so Orlet left it "
                         "alone." +
                             byHand);
        }
        break;
    case StrictJson::Fault::duplicateKey:
        refuse(path,
               "holds the key " +
                   Text::shortened(
                       json(parsed.detail).dump(-1, ' ', false, json::error_handler_t::replace),
                       shown) +
                   " twice, and rewriting it would keep only one, so Orlet left it alone. "
                   "Fix it, then try again.");
    case StrictJson::Fault::inexactNumber:
        refuse(path, "holds the number " + Text::shortened(Text::oneLine(parsed.detail), shown) +
                         ", which Orlet can't write back exactly, so Orlet left it alone. Fix it, "
                         "then try again.");
    case StrictJson::Fault::none:
    case StrictJson::Fault::invalid:
        break;
    }
    throw Connector::Failure(path);
}

// The file's bytes, nothing when it does not exist. A file that cannot be read is refused:
// taking it for empty would replace the user's settings with Orlet's alone.
std::optional<std::string> readSettings(const fs::path& path) {
    std::optional<std::string> text;
    try {
        text = AtomicFile::readIfPresent(path);
    } catch (const std::system_error& error) {
        std::error_code ignored;
        // The path is checked again to tell a non-regular file from other read errors, such as a
        // missing permission.
        if (fs::exists(path, ignored) && !fs::is_regular_file(path, ignored)) {
            refuse(path, "isn't a regular file, so Orlet left it alone.");
        }
        refuse(path, "can't be read (" + error.code().message() + "), so Orlet left it alone.");
    }
    return text;
}

// Refuses a file that could not be written back with its owner and permissions.
void requireReplaceable(const fs::path& path) {
    if (const std::optional<std::string> why = AtomicFile::whyNotReplaceable(path)) {
        refuse(path, *why + ", so Orlet left it alone.");
    }
}

// The backup's bytes when it can serve to restore the file: readable, and without any of this
// application's entries (earlier versions could copy them in).
std::optional<std::string> cleanBackup(const fs::path& file, Connector::Tool tool,
                                       std::string_view id) {
    // An unreadable or missing backup gives nothing, so the callers write the computed text
    // instead.
    const std::optional<std::string> text = AtomicFile::read(backupPath(file));
    if (!text) {
        return std::nullopt;
    }
    if (tool == Connector::Tool::terminal) {
        return hasBlock(*text) ? std::nullopt : text;
    }
    // An empty backup records a file that was empty before connecting, and it is clean as it
    // stands.
    if (text->empty()) {
        return text;
    }
    const StrictJson::Parsed parsed = StrictJson::parse(*text);
    if (parsed.fault != StrictJson::Fault::none || !parsed.value.is_object() ||
        !isClean(parsed.value, id)) {
        return std::nullopt;
    }
    return text;
}

// Keeps the bytes the file holds before Orlet's entries go in, with the file's permissions.
// `replace`: also over an older copy, so the next disconnect can give these bytes back.
void backUp(const fs::path& file, const std::string& text, bool replace) {
    const fs::path backup = backupPath(file);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(backup, error);
    // symlink_status makes a link at the backup path count as existing but not regular, so it is
    // left alone. Without replace, an existing copy is kept as the first one. Identical bytes need
    // no write.
    if (fs::exists(status)) {
        if (!replace || !fs::is_regular_file(status) || AtomicFile::read(backup) == text) {
            return;
        }
        if (const std::optional<std::string> why = AtomicFile::whyNotReplaceable(backup)) {
            refuse(backup, *why + ", so Orlet left " + file.string() + " alone.");
        }
    }
    // The backup takes the settings file's permission bits, with a link followed, so it is no more
    // readable than the file.
    AtomicFile::write(backup, text, fs::status(file).permissions());
}

// The settings with this application's entries in, for the helper's hook `command`.
json connected(json root, Connector::Tool tool, std::string_view id, const std::string& command) {
    // Our old entries are removed first, so connecting twice leaves one entry per event, appended
    // after the user's.
    json hooks = removingOrlet(hooksOf(root), id);
    for (const HookEvent& event : events(tool)) {
        const std::string name(event.name);
        json list =
            hooks.contains(name) && isArrayOfObjects(hooks[name]) ? hooks[name] : json::array();
        json entry;
        if (tool == Connector::Tool::cursor) {
            entry = {{"command", command}};
        } else {
            entry = {{"hooks", json::array({{{"type", "command"}, {"command", command}}})}};
            if (event.matcher) {
                entry["matcher"] = std::string(*event.matcher);
            }
        }
        list.push_back(std::move(entry));
        hooks[name] = std::move(list);
    }
    root["hooks"] = std::move(hooks);
    // Cursor gets "version": 1 only when the file has no version of its own.
    if (tool == Connector::Tool::cursor && !root.contains("version")) {
        root["version"] = 1;
    }
    return root;
}

// The settings with this application's entries out; an emptied hooks object goes too.
json disconnected(json root, std::string_view id) {
    json hooks = removingOrlet(hooksOf(root), id);
    if (hooks.empty()) {
        root.erase("hooks");
    } else {
        root["hooks"] = std::move(hooks);
    }
    return root;
}

// A file that holds nothing but what connecting adds to a missing one was made by connecting:
// it goes, and the tool's folder with it when nothing else is in it.
void removeCreated(const fs::path& file, bool inFolder) {
    // The overload without an error code throws if the file cannot be removed.
    fs::remove(file);
    if (inFolder) {
        std::error_code ignored;
        fs::remove(file.parent_path(), ignored); // fails, as it should, when not empty
    }
}

bool isLink(const fs::path& path) {
    std::error_code ignored;
    return fs::is_symlink(fs::symlink_status(path, ignored));
}

} // namespace

// The message used when a text is refused for no more specific reason.
Connector::Failure::Failure(const fs::path& path)
    : std::runtime_error(path.string() +
                         " isn't valid JSON, so Orlet left it alone. Fix it, then try again."),
      path_(path) {}

Connector::Failure::Failure(const fs::path& path, const std::string& reason)
    : std::runtime_error(path.string() + " " + reason), path_(path) {}

std::span<const Connector> Connector::allCases() {
    return connectors;
}

// Linear search over allCases; an unknown id gives nothing.
std::optional<Connector> Connector::fromID(std::string_view id) {
    for (const Connector& connector : connectors) {
        if (connector.id() == id) {
            return connector;
        }
    }
    return std::nullopt;
}

std::string_view Connector::id() const {
    switch (tool_) {
    case Tool::claude:
        return "claude";
    case Tool::codex:
        return "codex";
    case Tool::cursor:
        return "cursor";
    case Tool::gemini:
        return "gemini";
    case Tool::terminal:
        return "terminal";
    }
    // Reached only for a value outside the enum.
    return "terminal";
}

std::string_view Connector::title() const {
    switch (tool_) {
    case Tool::claude:
        return "Claude Code";
    case Tool::codex:
        return "Codex CLI";
    case Tool::cursor:
        return "Cursor";
    case Tool::gemini:
        return "Gemini CLI";
    case Tool::terminal:
        return "Terminal (zsh)";
    }
    return "";
}

std::string_view Connector::detail() const {
    switch (tool_) {
    case Tool::claude:
    case Tool::codex:
    case Tool::gemini:
        return "Working, needs you and done, for every session";
    case Tool::cursor:
        return "Agent working and done, in the editor and cursor-agent";
    case Tool::terminal:
        return "Commands that take over 30 s pop up when they finish";
    }
    return "";
}

std::string_view Connector::configPath() const {
    switch (tool_) {
    case Tool::claude:
        return ".claude/settings.json";
    case Tool::codex:
        return ".codex/hooks.json";
    case Tool::cursor:
        return ".cursor/hooks.json";
    case Tool::gemini:
        return ".gemini/settings.json";
    case Tool::terminal:
        return ".zshrc";
    }
    return "";
}

std::optional<std::string_view> Connector::afterConnecting() const {
    switch (tool_) {
    case Tool::codex:
        return "In Codex, type /hooks once and trust Orlet's hook.";
    case Tool::cursor:
        return "Restart Cursor to load the hook.";
    case Tool::terminal:
        return "Open a new Terminal window to start it.";
    case Tool::claude:
    case Tool::gemini:
        break;
    }
    return std::nullopt;
}

fs::path Connector::file(const Home& home) const {
    // Example: a home of /home/u and Codex give /home/u/.codex/hooks.json.
    return home.url / configPath();
}

std::string Connector::block(std::string_view cli) {
    // The helper path is quoted once and used twice. The second line runs the helper's shell-init
    // only in interactive shells, and only when the helper is executable.
    const std::string q = ShellHook::shellQuoted(cli);
    return std::string(blockStart) +
           " (added by Orlet: long commands pop up in the notch when they finish)\n" +
           "[[ -o interactive && -x " + q + " ]] && eval \"$(" + q + " shell-init zsh)\"\n" +
           std::string(blockEnd) + "\n";
}

std::string Connector::removingBlock(std::string_view text) {
    const std::size_t start = text.find(blockStart);
    if (start == std::string_view::npos) {
        return std::string(text);
    }
    const std::size_t end = text.find(blockEnd, start);
    if (end == std::string_view::npos) {
        return std::string(text);
    }
    std::size_t after = end + blockEnd.size();
    // Drops up to two line feeds after the end marker. "a\n<block>\n\nb" becomes "a\nb".
    for (int feeds = 0; feeds < 2 && after < text.size() && text[after] == '\n'; ++feeds) {
        ++after;
    }
    return std::string(text.substr(0, start)) + std::string(text.substr(after));
}

void Connector::connect(std::string_view cli, const Home& home) const {
    const fs::path path = file(home);
    if (tool_ != Tool::terminal) {
        // JSON carries only UTF-8, and Gemini CLI expands $NAME and ${NAME} in every string of
        // its settings, quoted or not.
        if (!Utf8::isValid(cli)) {
            refuse(path, "can't hold the path of Orlet's helper, " + Utf8::repaired(cli) +
                             ", which isn't UTF-8 text. Move Orlet to a folder whose path is, "
                             "then try again.");
        }
        if (tool_ == Tool::gemini && cli.find('$') != std::string_view::npos) {
            refuse(path, "would not run Orlet's helper at " + std::string(cli) +
                             ": Gemini CLI expands the \"$\" in that path. Move Orlet to a "
                             "folder whose path has no \"$\", then try again.");
        }
    }
    // Creates the tool's folder, e.g. .codex, which removeCreated may take away again.
    fs::create_directories(path.parent_path());
    if (tool_ == Tool::terminal) {
        connectTerminal(cli, path);
    } else {
        connectAgent(cli, path);
    }
}

std::string Connector::command(std::string_view cli) const {
    // The form isOrletCommand recognises, so disconnecting finds exactly these entries.
    return ShellHook::shellQuoted(cli) + " agent-hook " + std::string(id());
}

void Connector::connectTerminal(std::string_view cli, const fs::path& path) const {
    const std::optional<std::string> before = readSettings(path);
    requireReplaceable(path);
    // Any existing block is removed first, so reconnecting replaces it rather than adding a
    // second.
    std::string text = removingBlock(before.value_or(""));
    // Disconnecting would take everything from that line down to the end of the new block.
    if (hasBlock(text)) {
        refuse(path, "holds a second or unfinished block starting \"" + std::string(blockStart) +
                         "\", so Orlet left it alone. Remove it, then try again.");
    }
    // Only bytes without a block are backed up, replacing any older copy.
    if (before && !hasBlock(*before)) {
        backUp(path, *before, true);
    }
    // The block must start on its own line.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    text += block(cli);
    AtomicFile::write(path, text);
}

void Connector::connectAgent(std::string_view cli, const fs::path& path) const {
    const std::optional<std::string> before = readSettings(path);
    requireReplaceable(path);
    json root = json::object();
    // An absent or empty file is treated as an empty object.
    if (before && !before->empty()) {
        const StrictJson::Parsed parsed = StrictJson::parse(*before);
        if (parsed.fault != StrictJson::Fault::none || !parsed.value.is_object()) {
            // The first copy is made even so, unless the text may hold Orlet's own entries.
            if (before->find("agent-hook") == std::string::npos &&
                before->find("claude-hook") == std::string::npos) {
                backUp(path, *before, false);
            }
            // Builds the hooks connecting would add, only to show them in the by-hand advice.
            const json hooks = connected(json::object(), tool_, id(), command(cli))["hooks"];
            unusable(path, parsed, tool_,
                     " To connect by hand, add Orlet's hooks to it:\n\"hooks\": " +
                         hooks.dump(2, ' ', false, json::error_handler_t::replace));
        }
        root = parsed.value;
    }
    // Only a file with none of our entries is backed up, so the backup holds the user's own state.
    // An empty file backs up as "".
    if (before && isClean(root, id())) {
        backUp(path, *before, true);
    }
    AtomicFile::write(path, pretty(connected(std::move(root), tool_, id(), command(cli))));
}

void Connector::disconnect(const Home& home) const {
    const fs::path path = file(home);
    // fs::exists follows links, so a dangling link also counts as nothing to do.
    if (!fs::exists(path)) {
        return;
    }
    if (tool_ == Tool::terminal) {
        disconnectTerminal(path);
    } else {
        disconnectAgent(path);
    }
}

void Connector::disconnectTerminal(const fs::path& path) const {
    const std::optional<std::string> text = readSettings(path);
    if (!text) {
        return;
    }
    const std::string without = removingBlock(*text);
    if (without == *text) {
        return;
    }
    requireReplaceable(path);
    // Connecting may have added a line feed to a file that lacked one: give back the original
    // bytes when nothing else changed since.
    const std::optional<std::string> backup = cleanBackup(path, tool_, id());
    // Example: before connecting the file held "x" without a line feed. Connecting added "\n" and
    // the block, so without is "x\n", which equals the backup plus "\n", and "x" is written back.
    if (backup && (without == *backup || without == *backup + "\n")) {
        AtomicFile::write(path, *backup);
        return;
    }
    // A file left empty and with no backup was created by connecting, so it is removed. A link is
    // rewritten instead, so the link stays.
    if (without.empty() && !backup && !isLink(path)) {
        removeCreated(path, false);
        return;
    }
    AtomicFile::write(path, without);
}

void Connector::disconnectAgent(const fs::path& path) const {
    const std::optional<std::string> text = readSettings(path);
    if (!text || text->empty()) {
        return;
    }
    const StrictJson::Parsed parsed = StrictJson::parse(*text);
    if (parsed.fault != StrictJson::Fault::none || !parsed.value.is_object()) {
        unusable(path, parsed, tool_,
                 " To disconnect by hand, remove the hooks that run \"agent-hook " +
                     std::string(id()) + "\" from it.");
    }
    const json& root = parsed.value;
    if (isClean(root, id())) {
        // No rewrite means no re-indent or key re-sort.
        return; // nothing of ours: leave the user's formatting alone
    }
    requireReplaceable(path);
    const json result = disconnected(root, id());
    // When nothing but Orlet's entries changed since connecting, the bytes from before come back
    // (connecting re-sorted and re-indented them).
    const std::optional<std::string> backup = cleanBackup(path, tool_, id());
    if (backup) {
        // cleanBackup has already checked that the backup parses to a clean object.
        const json before = backup->empty() ? json::object() : StrictJson::parse(*backup).value;
        // The backup goes through the same connect-and-disconnect round trip as the file, so
        // changes connecting leaves behind, such as Cursor's "version", compare equal. The
        // placeholder command does not matter, because those entries are removed again.
        if (disconnected(connected(before, tool_, id(), command("/orlet")), id()) == result) {
            AtomicFile::write(path, *backup);
            return;
        }
    } else if (result ==
                   disconnected(connected(json::object(), tool_, id(), command("/orlet")), id()) &&
               !isLink(path)) {
        removeCreated(path, true);
        return;
    }
    AtomicFile::write(path, pretty(result));
}

bool Connector::isConnected(const Home& home) const {
    // A plain substring test without parsing. An unreadable file reads as not connected.
    const std::optional<std::string> text = AtomicFile::read(file(home));
    if (!text) {
        return false;
    }
    if (tool_ == Tool::terminal) {
        return text->find(blockStart) != std::string::npos;
    }
    if (text->find("agent-hook " + std::string(id())) != std::string::npos) {
        return true;
    }
    return tool_ == Tool::claude && text->find("claude-hook") != std::string::npos;
}

bool Connector::isInstalled(const Home& home) const {
    if (tool_ == Tool::terminal) {
        return true;
    }
    const std::string_view relative = configPath();
    // The first path component, e.g. ".claude", must be a folder in the home. The terminal always
    // counts as installed.
    const std::string_view folder = relative.substr(0, relative.find('/'));
    std::error_code error;
    return fs::is_directory(home.url / folder, error);
}

} // namespace orlet
