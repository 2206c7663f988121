#include "ToneFile.h"

#include <cmath>
#include <fstream>
#include <string>

namespace orlet::test {

void writeTone(const std::filesystem::path& path, std::uint32_t seconds) {
    const std::uint32_t rate = 8000;
    const std::uint32_t samples = rate * seconds;
    std::string data(samples, '\0');
    for (std::uint32_t index = 0; index < samples; ++index) {
        data[index] = static_cast<char>(128 + 60 * std::sin(2 * M_PI * 440 * index / rate));
    }
    const auto u32 = [](std::uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    };
    const auto u16 = [](std::uint16_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8)};
    };
    std::ofstream(path, std::ios::binary)
        << "RIFF" << u32(36 + samples) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(rate)
        << u32(rate) << u16(1) << u16(8) << "data" << u32(samples) << data;
}

} // namespace orlet::test
