#pragma once

#include <cstdint>
#include <filesystem>

namespace orlet::test {

// A seekable sine tone of `seconds`, 8 kHz mono unsigned 8-bit: a file any player opens without
// a codec of its own.
void writeTone(const std::filesystem::path& path, std::uint32_t seconds);

} // namespace orlet::test
