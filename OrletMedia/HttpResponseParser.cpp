/*
 * Parses an HTTP/1 response piece by piece. feed() appends each piece to pending_, the head parser
 * and body reader move the read offset at_ through it, and feed() then drops the consumed prefix
 * in one step. Interim 1xx heads are skipped, and the final head's headers choose one framing:
 * chunked, a declared length, or until close. The body builds up in body_ under the maximumBody_
 * cap, and any violation goes through fail(), after which feed() changes nothing.
 */
#include "OrletMedia/HttpResponseParser.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace orlet {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits in `base` only, and no more than fit; none otherwise.
std::optional<std::size_t> numberOf(std::string_view text, int base) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (const char c : text) {
        // Decimal digits count in both bases, and a to f in either case only in base 16; a sign, a
        // space or any other byte fails the whole number.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        // Checked before multiplying, so value * base + digit never passes the largest size_t; in
        // base 10 with value 2 and digit 5 the bound is far above 2, and the value becomes 25.
        if (digit < 0 || value > (std::numeric_limits<std::size_t>::max() - digit) / base) {
            return std::nullopt;
        }
        value = value * base + static_cast<std::size_t>(digit);
    }
    return value;
}

} // namespace

HttpResponseParser::HttpResponseParser(std::size_t maximumBody) : maximumBody_(maximumBody) {}

HttpResponseParser::State HttpResponseParser::feed(std::string_view bytes) {
    if (state_ == State::complete || state_ == State::failed) {
        return state_;
    }
    pending_.append(bytes);
    if (state_ == State::head) {
        parseHead();
    }
    if (state_ == State::body) {
        readBody();
    }
    // What was read goes once per piece, not once per line or chunk.
    pending_.erase(0, std::min(at_, pending_.size()));
    // Both offsets shift down with the erase: with at_ 40 and scanned_ 100, removing 40 bytes
    // leaves 0 and 60.
    scanned_ = scanned_ > at_ ? scanned_ - at_ : 0;
    at_ = 0;
    return state_;
}

HttpResponseParser::State HttpResponseParser::close() {
    // Only a body framed by the connection may end with a close; a close in the head, in a chunk
    // or short of a declared length fails, and a complete or failed response is left as it is.
    if (state_ == State::body && framing_ == Framing::untilClose) {
        state_ = State::complete;
    } else if (state_ == State::head || state_ == State::body) {
        fail("the connection closed before the response ended");
    }
    return state_;
}

std::optional<std::string> HttpResponseParser::header(std::string_view name) const {
    const std::string key = lowered(name);
    for (const auto& [headerName, value] : headers_) {
        if (headerName == key) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HttpResponseParser::takeLine() {
    const std::size_t end = pending_.find('\n', at_);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::string line = pending_.substr(at_, end - at_);
    at_ = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

void HttpResponseParser::parseHead() {
    for (;;) {
        // Searched from where the last search stopped, so a head sent a byte at a time costs
        // no more than one sent at once.
        const std::size_t from = std::max(at_, scanned_ > 3 ? scanned_ - 3 : 0);
        const std::size_t end = pending_.find("\r\n\r\n", from);
        const std::size_t bareEnd = pending_.find("\n\n", from);
        // A CRLF blank line and a bare LF one are both accepted, and whichever comes first ends
        // the head.
        const std::size_t headEnd = std::min(end, bareEnd);
        if (headEnd == std::string::npos) {
            scanned_ = pending_.size();
            // Up to three bytes of the blank line may be here already.
            if (pending_.size() - at_ > maximumHead + 3) {
                fail("the response head is too long");
            }
            return;
        }
        // Measured from at_, so each interim head gets its own maximumHead allowance.
        if (headEnd - at_ > maximumHead) {
            fail("the response head is too long");
            return;
        }
        headers_.clear();
        // Cannot be empty here: a line end was found at headEnd, so at least the status line is
        // complete.
        std::optional<std::string> statusLine = takeLine();
        // "HTTP/1.1 200 OK"
        const std::string_view status = *statusLine;
        // The code must fill columns 9 to 11 and be followed by the end or a space: "HTTP/1.1 200
        // OK" has size 15, spaces at 8 and 12, and code "200".
        if (!status.starts_with("HTTP/1.") || status.size() < 12 || status[8] != ' ' ||
            (status.size() > 12 && status[12] != ' ')) {
            fail("not an HTTP/1 response");
            return;
        }
        const std::optional<std::size_t> code = numberOf(status.substr(9, 3), 10);
        if (!code || *code < 100) {
            fail("not an HTTP/1 response");
            return;
        }
        status_ = static_cast<int>(*code);
        for (std::optional<std::string> line = takeLine(); line && !line->empty();
             line = takeLine()) {
            const std::size_t colon = line->find(':');
            if (colon == std::string::npos || colon == 0) {
                fail("a header without a name");
                return;
            }
            headers_.emplace_back(lowered(std::string_view(*line).substr(0, colon)),
                                  std::string(trimmed(std::string_view(*line).substr(colon + 1))));
        }
        // An interim answer; the real one follows.
        scanned_ = at_;
        // After a 1xx response the search resumes at the next response's first byte, and the
        // loop's start clears the headers read so far.
        if (status_ < 200) {
            continue;
        }
        break;
    }

    const std::optional<std::string> encoding = header("content-encoding");
    // Only an absent, empty or identity content coding passes, since the body is kept exactly as
    // sent.
    if (encoding && !encoding->empty() && lowered(*encoding) != "identity") {
        fail("an encoded body (" + *encoding + ")");
        return;
    }
    state_ = State::body;
    if (status_ == 204 || status_ == 304) {
        state_ = State::complete;
        return;
    }
    // Transfer-Encoding is checked first, so a chunked response that also declares a length is
    // read as chunked.
    if (const std::optional<std::string> transfer = header("transfer-encoding")) {
        if (lowered(*transfer) != "chunked") {
            fail("a transfer coding other than chunked (" + *transfer + ")");
            return;
        }
        framing_ = Framing::chunked;
        chunk_ = Chunk::size;
        return;
    }
    if (const std::optional<std::string> length = header("content-length")) {
        // Every repeated Content-Length must match the first as text, so "10" and "010" conflict.
        for (const auto& [name, value] : headers_) {
            if (name == "content-length" && value != *length) {
                fail("conflicting lengths");
                return;
            }
        }
        const std::optional<std::size_t> declared = numberOf(*length, 10);
        if (!declared) {
            fail("an unreadable length");
            return;
        }
        // A declared length over the cap fails before any body byte is buffered.
        if (*declared > maximumBody_) {
            fail("a body of " + *length + " bytes, more than allowed");
            return;
        }
        framing_ = Framing::length;
        remaining_ = *declared;
        if (remaining_ == 0) {
            state_ = State::complete;
        }
        return;
    }
    framing_ = Framing::untilClose;
}

void HttpResponseParser::readBody() {
    if (framing_ == Framing::chunked) {
        // Steps repeat while each one consumes something, so one piece can finish several chunks;
        // they stop when a step needs more bytes or the state leaves body.
        while (state_ == State::body && readChunked()) {
        }
        return;
    }
    if (framing_ == Framing::untilClose) {
        append(std::string_view(pending_).substr(at_));
        at_ = pending_.size();
        return;
    }
    // Bytes past the declared length are skipped by moving at_ to the end: with remaining_ 10 and
    // 25 bytes pending, 10 are appended and the response completes.
    const std::size_t taken = std::min(remaining_, pending_.size() - at_);
    append(std::string_view(pending_).substr(at_, taken));
    at_ = pending_.size();
    remaining_ -= taken;
    // append() may have failed the parser, so completion is set only while still reading the body.
    if (remaining_ == 0 && state_ == State::body) {
        state_ = State::complete;
    }
}

// One step through a chunked body; whether it made progress.
bool HttpResponseParser::readChunked() {
    switch (chunk_) {
    case Chunk::size: {
        const std::optional<std::string> line = takeLine();
        if (!line) {
            // The + 1 leaves room for a carriage return; longer input without a newline fails at
            // once instead of buffering on.
            if (pending_.size() - at_ > maximumLine + 1) {
                fail("a chunk size line is too long");
            }
            return false;
        }
        if (line->size() > maximumLine) {
            fail("a chunk size line is too long");
            return false;
        }
        // Extensions after a semicolon are ignored and the size is hex, so "1a;name=x" gives 26.
        const std::string_view text = trimmed(std::string_view(*line).substr(0, line->find(';')));
        const std::optional<std::size_t> size = numberOf(text, 16);
        if (!size) {
            fail("an unreadable chunk size");
            return false;
        }
        // The whole chunk is checked against the room left before its data arrives; body_ never
        // exceeds the cap, so the subtraction cannot wrap.
        if (*size > maximumBody_ - body_.size()) {
            fail("a body larger than allowed");
            return false;
        }
        remaining_ = *size;
        chunk_ = remaining_ == 0 ? Chunk::trailer : Chunk::data;
        return true;
    }
    case Chunk::data: {
        const std::size_t taken = std::min(remaining_, pending_.size() - at_);
        if (taken == 0) {
            return false;
        }
        append(std::string_view(pending_).substr(at_, taken));
        at_ += taken;
        remaining_ -= taken;
        if (remaining_ == 0) {
            chunk_ = Chunk::dataEnd;
        }
        return true;
    }
    case Chunk::dataEnd: {
        const std::optional<std::string> line = takeLine();
        if (!line) {
            // Only a line end may follow the data, so more than two bytes without a newline mean
            // the data ran past its size.
            if (pending_.size() - at_ > 2) {
                fail("a chunk does not end where its size says");
            }
            return false;
        }
        if (!line->empty()) {
            fail("a chunk does not end where its size says");
            return false;
        }
        chunk_ = Chunk::size;
        return true;
    }
    case Chunk::trailer: {
        const std::optional<std::string> line = takeLine();
        if (!line) {
            if (pending_.size() - at_ > maximumLine + 1) {
                fail("a trailer line is too long");
            }
            return false;
        }
        if (line->size() > maximumLine) {
            fail("a trailer line is too long");
            return false;
        }
        // Trailer fields are read and discarded; the empty line completes the response and
        // anything after it is skipped.
        if (line->empty()) {
            state_ = State::complete;
            at_ = pending_.size();
        }
        return true;
    }
    }
    return false;
}

void HttpResponseParser::append(std::string_view bytes) {
    // Written as a subtraction so the sum cannot overflow: with a cap of 100 and 90 bytes held, an
    // 11-byte piece fails.
    if (bytes.size() > maximumBody_ - body_.size()) {
        fail("a body larger than allowed");
        return;
    }
    body_.append(bytes);
}

void HttpResponseParser::fail(std::string why) {
    state_ = State::failed;
    error_ = std::move(why);
    // Given back at once: a failed body may be as large as allowed.
    body_ = std::string();
    pending_ = std::string();
    // Reset with pending_ so that feed()'s final erase and offset shift stay within the emptied
    // buffer.
    at_ = 0;
}

} // namespace orlet
