#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orlet {

// Finds where the first JSON value in a stream of bytes ends, without parsing it, so that a
// reader can stop at a complete value instead of waiting for the end of the stream. Brackets
// are counted, not matched: a malformed value still ends, and the parser says what is wrong.
class JsonValueScanner {
public:
    // Looks at the next bytes of the stream. Once the first value is complete: the number of
    // bytes from the start of the stream up to its end. A bare number or word ends only at the
    // byte after it, so `12` without anything after it stays open. A zero byte ends the stream,
    // as it does for the parser.
    std::optional<std::size_t> scan(std::string_view bytes);

private:
    enum class State { before, nested, bare, done };

    State state_ = State::before;
    std::size_t seen_ = 0;     ///< bytes scanned so far
    std::size_t markSeen_ = 0; ///< bytes of a leading byte order mark
    std::size_t depth_ = 0;    ///< brackets open; 0 inside a string that is the value itself
    bool inString_ = false;
    bool escaped_ = false;
    std::size_t end_ = 0;
};

} // namespace orlet
