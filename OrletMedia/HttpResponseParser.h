#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlet {

// An HTTP/1.1 response read as it arrives: the status, the headers and a body of at most
// `maximumBody` bytes, whatever the peer sends. A body with a declared length, a chunked body
// and a body that runs to the end of the connection are taken; anything else fails.
class HttpResponseParser {
public:
    enum class State {
        head,     // the status line and headers are still arriving
        body,     // the head is known; the body is arriving
        complete, // the whole response is in
        failed,   // the response is malformed or too large; `error` says why
    };

    static constexpr std::size_t maximumHead = 64 * 1024;
    static constexpr std::size_t maximumLine = 1024;

    explicit HttpResponseParser(std::size_t maximumBody);

    // Takes the next bytes of the response; bytes after its end are ignored.
    State feed(std::string_view bytes);
    // The peer closed the connection: the end of a body without a length.
    State close();

    State state() const { return state_; }
    int status() const { return status_; }
    // A header's value, the name in any case; the first when it is repeated.
    std::optional<std::string> header(std::string_view name) const;
    const std::string& body() const { return body_; }
    std::string takeBody() { return std::move(body_); }
    const std::string& error() const { return error_; }

private:
    enum class Framing { length, chunked, untilClose };
    enum class Chunk { size, data, dataEnd, trailer };

    void parseHead();
    void readBody();
    bool readChunked();
    // The next line of `pending_` without its line break, once a whole one is there.
    std::optional<std::string> takeLine();
    void append(std::string_view bytes);
    void fail(std::string why);

    std::size_t maximumBody_;
    State state_ = State::head;
    std::string pending_;
    std::size_t at_ = 0;      // in pending_, where reading goes on
    std::size_t scanned_ = 0; // in pending_, how far the end of the head was looked for
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    Framing framing_ = Framing::untilClose;
    std::size_t remaining_ = 0; // of the declared length, or of the current chunk
    Chunk chunk_ = Chunk::size;
    std::string body_;
    std::string error_;
};

} // namespace orlet
