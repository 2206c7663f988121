#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orlet {

// The system symbol names the views use ("play.circle.fill") as glyphs of the symbol font. A
// name ending in ".fill" (or ".filled") is drawn from the font's filled face, any other from its
// outlined face.
class SymbolMap {
public:
    struct Glyph {
        char32_t codepoint = 0;
        bool filled = false;
        // The symbol's own colour (0xRRGGBB) where it is drawn multicolour; else the view's.
        std::optional<std::uint32_t> tint;

        bool operator==(const Glyph&) const = default;
    };

    struct Entry {
        std::string_view name;
        Glyph glyph;
    };

    static std::optional<Glyph> glyph(std::string_view name);
    // Every known name, sorted.
    static std::span<const Entry> entries();
};

} // namespace orlet
