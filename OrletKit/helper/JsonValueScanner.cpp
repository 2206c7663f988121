/*
 * Finds, across successive calls, the byte offset where the first JSON value in a stream ends.
 * `scan` keeps its state between calls, so a reader can feed each new chunk and stop as soon as an
 * offset comes back. A leading byte order mark and whitespace are skipped, and brackets are
 * counted whatever their kind. Strings are tracked together with their escapes, and a bare value
 * ends at the first delimiter after it. Once the value is done, later calls return the same
 * offset.
 */
#include "OrletKit/helper/JsonValueScanner.h"

namespace orlet {
namespace {

bool isWhitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool endsBareValue(char byte) {
    return isWhitespace(byte) || byte == '{' || byte == '}' || byte == '[' || byte == ']' ||
           byte == ',' || byte == ':' || byte == '"';
}

// The parser skips a UTF-8 byte order mark at the very start.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::optional<std::size_t> JsonValueScanner::scan(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && state_ != State::done; ++i) {
        const char byte = bytes[i];
        // `at` is the offset from the start of the stream, because `seen_` counts the bytes of
        // earlier calls.
        const std::size_t at = seen_ + i;
        // The parser takes a zero byte for the end of input, wherever it is.
        if (byte == '\0') {
            state_ = State::done;
            end_ = at;
            break;
        }
        switch (state_) {
        case State::before:
            // The mark is only recognised from offset 0, since `at` must equal `markSeen_`. For
            // example, "\xEF\xBB\xBF{" matches at 0, 1 and 2, and the `{` at 3 opens the value.
            if (at == markSeen_ && at < byteOrderMark.size() && byte == byteOrderMark[at]) {
                ++markSeen_;
                break;
            }
            // For example, "\xEF\xBB" followed by "x" leaves `markSeen_` at 2. Once a full mark
            // has been seen, `markSeen_` is 3 and scanning carries on.
            if (markSeen_ != 0 && markSeen_ < byteOrderMark.size()) {
                state_ = State::bare; // half a mark: not JSON, the parser will say so
                break;
            }
            if (isWhitespace(byte)) {
                break;
            }
            if (byte == '{' || byte == '[') {
                state_ = State::nested;
                // A top-level string leaves `depth_` at 0, so the check below ends the value at
                // its closing quote.
                depth_ = 1;
            } else if (byte == '"') {
                state_ = State::nested;
                inString_ = true;
            } else {
                state_ = State::bare;
            }
            break;
        case State::nested:
            if (inString_) {
                if (escaped_) {
                    escaped_ = false;
                } else if (byte == '\\') {
                    escaped_ = true;
                } else if (byte == '"') {
                    inString_ = false;
                }
            } else if (byte == '"') {
                inString_ = true;
            } else if (byte == '{' || byte == '[') {
                ++depth_;
            } else if (byte == '}' || byte == ']') {
                // Counting without matching means "[}" still ends after 2 bytes.
                --depth_;
            }
            // For example, `{"a":1}` reaches depth 0 at `at` 6, so `end_` is 7 and includes the
            // closing brace.
            if (!inString_ && depth_ == 0) {
                state_ = State::done;
                end_ = at + 1;
            }
            break;
        case State::bare:
            if (endsBareValue(byte)) {
                state_ = State::done;
                // The delimiter is not part of the value: "12 " gives 2.
                end_ = at;
            }
            break;
        case State::done:
            break;
        }
    }
    seen_ += bytes.size();
    if (state_ == State::done) {
        return end_;
    }
    return std::nullopt;
}

} // namespace orlet
