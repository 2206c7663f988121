// Whatever a server sends, the artwork's response reader never holds more body than its cap,
// and reads the same bytes alike whether they arrive at once or in pieces.
#include "OrletMedia/HttpResponseParser.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t cap = data[0];
    const std::size_t piece = data[1] + 1u;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    orlet::HttpResponseParser whole(cap);
    whole.feed(bytes);
    orlet::HttpResponseParser pieces(cap);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        pieces.feed(bytes.substr(at, piece));
        if (pieces.body().size() > cap) {
            std::abort();
        }
    }
    whole.close();
    pieces.close();
    using State = orlet::HttpResponseParser::State;
    if (whole.state() != pieces.state() || whole.body() != pieces.body() ||
        whole.body().size() > cap) {
        std::abort();
    }
    if (whole.state() == State::complete &&
        (whole.status() != pieces.status() || whole.status() < 200)) {
        std::abort();
    }
    return 0;
}
