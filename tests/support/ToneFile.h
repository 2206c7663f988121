#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orlet::test {

// What a music file says about itself, as an ID3 tag inside the WAV file.
struct ToneTags {
    std::string title;
    std::string artist;
    std::string picture; ///< PNG bytes of the front cover; empty for none
};

// A seekable sine tone of `seconds`, 8 kHz mono unsigned 8-bit: a file any player opens without
// a codec of its own. With `tags`, players read its title, artist and cover from it.
void writeTone(const std::filesystem::path& path, std::uint32_t seconds, const ToneTags& tags = {});

} // namespace orlet::test
