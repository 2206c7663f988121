/*
 * Builds a mono 8-bit PCM WAV file byte by byte, with an optional ID3 chunk after the audio data.
 * The helpers write fixed-width integers: u32 and u16 little-endian for RIFF fields, and bigEndian
 * for ID3 sizes. bigEndian takes 8 or 7 bits per byte, the latter for the synchsafe tag size.
 */
#include "ToneFile.h"

#include <cmath>
#include <fstream>
#include <string>

namespace orlet::test {
namespace {

// Little-endian: u32(16) gives the bytes 16, 0, 0, 0.
std::string u32(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

std::string u16(std::uint16_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

std::string bigEndian(std::uint32_t value, int bitsPerByte) {
    // With 7 bits a byte, 300 becomes 0, 0, 2, 44, since 300 = 2 × 128 + 44.
    const std::uint32_t mask = (1u << bitsPerByte) - 1;
    return {static_cast<char>((value >> (3 * bitsPerByte)) & mask),
            static_cast<char>((value >> (2 * bitsPerByte)) & mask),
            static_cast<char>((value >> bitsPerByte) & mask), static_cast<char>(value & mask)};
}

// An ID3v2.3 tag: text frames in UTF-8 and the picture as the front cover.
std::string id3(const ToneTags& tags) {
    const auto frame = [](const char* id, const std::string& data) {
        // Frame header: four-letter id, four-byte plain size, then two zero flag bytes, then the
        // data.
        return id + bigEndian(static_cast<std::uint32_t>(data.size()), 8) + std::string(2, '\0') +
               data;
    };
    std::string frames;
    if (!tags.title.empty()) {
        frames += frame("TIT2", '\3' + tags.title + '\0');
    }
    if (!tags.artist.empty()) {
        frames += frame("TPE1", '\3' + tags.artist + '\0');
    }
    if (!tags.picture.empty()) {
        frames += frame("APIC", std::string("\0image/png\0\3\0", 13) + tags.picture);
    }
    // The tag's size is "synchsafe": seven bits a byte.
    return "ID3" + std::string("\3\0\0", 3) +
           bigEndian(static_cast<std::uint32_t>(frames.size()), 7) + frames;
}

} // namespace

void writeTone(const std::filesystem::path& path, std::uint32_t seconds, const ToneTags& tags) {
    const std::uint32_t rate = 8000;
    const std::uint32_t samples = rate * seconds;
    std::string data(samples, '\0');
    for (std::uint32_t index = 0; index < samples; ++index) {
        // Samples swing 60 around the midpoint 128, staying within 68 to 188. The first sample is
        // 128.
        data[index] = static_cast<char>(128 + 60 * std::sin(2 * M_PI * 440 * index / rate));
    }
    // The fmt chunk is 16 bytes: PCM, one channel, the rate, a byte rate equal to the rate since
    // each sample is one byte, block align 1, and 8 bits.
    std::string chunks = "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate) + u16(1) +
                         u16(8) + "data" + u32(samples) + data;
    if (!tags.title.empty() || !tags.artist.empty() || !tags.picture.empty()) {
        std::string tag = id3(tags);
        // RIFF chunks keep an even length.
        const auto size = static_cast<std::uint32_t>(tag.size());
        // The size field keeps the unpadded length; a 301-byte tag is recorded as 301 and followed
        // by one zero byte.
        tag.resize(tag.size() + tag.size() % 2, '\0');
        chunks += "id3 " + u32(size) + tag;
    }
    std::ofstream(path, std::ios::binary)
        << "RIFF" << u32(static_cast<std::uint32_t>(4 + chunks.size())) << "WAVE" << chunks;
}

} // namespace orlet::test
