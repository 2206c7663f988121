// Whatever a coding agent hands the hook, every message built from it must encode to a line
// that decodes back to the same message, with its texts one short line each; and the hook's
// reader, which stops at the end of the first JSON value, must cut a valid payload exactly
// where the parser would, however the bytes arrive.
#include "OrletKit/AgentHook.h"
#include "OrletKit/Graphemes.h"
#include "OrletKit/helper/JsonValueScanner.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// Scans in pieces whose sizes the input's own bytes pick, so every split gets tried.
std::optional<std::size_t> scannedInPieces(std::string_view bytes) {
    orlet::JsonValueScanner scanner;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t piece =
            std::min<std::size_t>(bytes.size() - at, 1 + static_cast<unsigned char>(bytes[at]) % 7);
        if (const std::optional<std::size_t> end = scanner.scan(bytes.substr(at, piece))) {
            return end;
        }
        at += piece;
    }
    return std::nullopt;
}

void checkFraming(std::string_view bytes) {
    const std::optional<std::size_t> end = orlet::JsonValueScanner().scan(bytes);
    if (end != scannedInPieces(bytes) || (end && *end > bytes.size())) {
        std::abort();
    }
    const nlohmann::json whole = nlohmann::json::parse(bytes, nullptr, false);
    if (whole.is_discarded()) {
        return;
    }
    // A valid object, array or string ends where it ends; only a bare number or word may wait
    // for the end of input.
    if (!end) {
        if (whole.is_object() || whole.is_array() || whole.is_string()) {
            std::abort();
        }
        return;
    }
    // The parser takes a zero byte for the end of input.
    const std::size_t after = bytes.find_first_not_of(" \t\r\n", *end);
    if ((after != std::string_view::npos && bytes[after] != '\0') ||
        nlohmann::json::parse(bytes.substr(0, *end), nullptr, false) != whole) {
        std::abort();
    }
}

// At most `characters` characters of at most 64 bytes each, on one line.
bool isShort(const std::optional<std::string>& text, std::size_t characters) {
    return !text || (orlet::Graphemes::count(*text) <= characters &&
                     text->size() <= characters * 64 && text->find('\n') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkFraming(std::string_view(reinterpret_cast<const char*>(data), size));
    const nlohmann::json payload = nlohmann::json::parse(data, data + size, nullptr, false);
    if (payload.is_discarded()) {
        return 0;
    }
    for (const orlet::Agent agent : orlet::allAgents) {
        for (const orlet::ActivityMessage& message : orlet::AgentHook::messages(payload, agent)) {
            std::string line = message.line();
            line.pop_back();
            const std::optional<orlet::ActivityMessage> decoded =
                orlet::ActivityMessage::decode(line);
            if (!decoded || !(*decoded == message) || !isShort(message.step, 80) ||
                !isShort(message.subtitle, 60)) {
                std::abort();
            }
        }
    }
    return 0;
}
