/*
 * Maps the system's symbol names to glyphs of the symbol font, all resolved at compile time. Each
 * table row is built by entry(), which looks up the Material icon's codepoint, marks the name
 * filled when it ends in ".fill" or ".filled", and carries an optional fixed tint; glyph() then
 * finds a name by binary search over the sorted table, and entries() exposes the whole table.
 */
#include "Style/SymbolMap.h"

#include "MaterialSymbols.h"

#include <algorithm>
#include <array>

namespace orlet {

namespace {

// A compile error when the pinned font has no icon of that name.
consteval char32_t codepoint(std::string_view icon) {
    // lower_bound needs material::codepoints sorted by name; the exact-name check after it rejects
    // the nearest neighbour a binary search lands on for a missing name.
    const auto& all = material::codepoints;
    const auto found = std::lower_bound(
        all.begin(), all.end(), icon,
        [](const material::Codepoint& row, std::string_view name) { return row.name < name; });
    if (found == all.end() || found->name != icon) {
        // Throwing inside a consteval function stops constant evaluation, so a misspelt icon name
        // fails the build rather than the lookup.
        throw "the symbol font has no icon of this name";
    }
    return found->codepoint;
}

constexpr bool drawnFilled(std::string_view name) {
    // "checkmark.circle" draws outlined and "checkmark.circle.fill" filled with the same
    // codepoint; "capsule.tophalf.filled" is filled too.
    return name.ends_with(".fill") || name.ends_with(".filled");
}

consteval SymbolMap::Entry entry(std::string_view name, std::string_view icon,
                                 std::optional<std::uint32_t> tint = std::nullopt) {
    // Without a tint, the glyph takes the palette's text colour when drawn by SymbolIcon.
    return {name, {codepoint(icon), drawnFilled(name), tint}};
}

// The symbols' own colours, as the system draws them in multicolour.
constexpr std::uint32_t yellow = 0xFFD60A;
// Only the five sun-named entries carry these tints; a disabled icon still drops them for the
// palette's disabled colour.
constexpr std::uint32_t orange = 0xFF9F0A;

// System name, Material Symbols icon name; sorted by system name. An outlined name and its
// ".fill" form share an icon.
constexpr auto table = std::to_array<SymbolMap::Entry>({
    entry("airpods", "earbuds"),
    entry("app.dashed", "select"),
    entry("arrow.down", "arrow_downward"),
    entry("arrow.up", "arrow_upward"),
    entry("backward.fill", "fast_rewind"),
    entry("battery.0percent", "battery_android_frame_1"),
    entry("battery.100percent", "battery_android_frame_full"),
    entry("battery.100percent.bolt", "battery_android_frame_bolt"),
    entry("battery.25percent", "battery_android_frame_2"),
    entry("battery.50percent", "battery_android_frame_4"),
    entry("battery.75percent", "battery_android_frame_5"),
    entry("bell.fill", "notifications"),
    entry("bolt.fill", "bolt"),
    entry("bolt.horizontal.circle", "offline_bolt"),
    entry("calendar", "calendar_month"),
    entry("capsule.tophalf.filled", "toolbar"),
    entry("checkmark.circle", "check_circle"),
    entry("checkmark.circle.fill", "check_circle"),
    entry("cloud.bolt.rain.fill", "thunderstorm"),
    entry("cloud.drizzle.fill", "rainy_light"),
    entry("cloud.fill", "cloud"),
    entry("cloud.fog.fill", "foggy"),
    entry("cloud.hail.fill", "weather_hail"),
    entry("cloud.heavyrain.fill", "rainy_heavy"),
    entry("cloud.moon.fill", "partly_cloudy_night"),
    entry("cloud.rain.fill", "rainy"),
    entry("cloud.sleet.fill", "weather_mix"),
    entry("cloud.snow.fill", "weather_snowy"),
    entry("cloud.sun", "partly_cloudy_day"),
    entry("cloud.sun.fill", "partly_cloudy_day"),
    entry("cloud.sun.rain.fill", "rainy"),
    entry("cpu", "memory"),
    entry("cup.and.saucer", "coffee"),
    entry("cup.and.saucer.fill", "coffee"),
    entry("doc", "description"),
    entry("dot.radiowaves.left.and.right", "sensors"),
    entry("exclamationmark.bubble.fill", "feedback"),
    entry("exclamationmark.triangle.fill", "warning"),
    entry("figure.walk", "directions_walk"),
    entry("flame.fill", "local_fire_department"),
    entry("forward.fill", "fast_forward"),
    entry("gearshape", "settings"),
    entry("gearshape.fill", "settings"),
    entry("headphones", "headphones"),
    entry("infinity", "all_inclusive"),
    entry("info.circle", "info"),
    entry("internaldrive.fill", "hard_drive"),
    entry("line.3.horizontal", "menu"),
    entry("location", "near_me"),
    entry("location.fill", "near_me"),
    entry("lock.shield", "shield_lock"),
    entry("moon.stars.fill", "moon_stars"),
    entry("moon.zzz.fill", "bedtime"),
    entry("music.note", "music_note"),
    entry("network", "language"),
    entry("paintpalette", "palette"),
    entry("pause.circle.fill", "pause_circle"),
    entry("pause.fill", "pause"),
    entry("play.circle.fill", "play_circle"),
    entry("play.fill", "play_arrow"),
    entry("plus", "add"),
    entry("point.3.connected.trianglepath.dotted", "polyline"),
    entry("questionmark", "question_mark"),
    entry("quote.bubble", "lyrics"),
    entry("quote.bubble.fill", "lyrics"),
    entry("rectangle.3.group", "space_dashboard"),
    entry("sparkles", "auto_awesome"),
    entry("speaker.slash.fill", "volume_off"),
    entry("speaker.wave.1.fill", "volume_mute"),
    entry("speaker.wave.2", "volume_down"),
    entry("speaker.wave.2.fill", "volume_down"),
    entry("speaker.wave.3.fill", "volume_up"),
    entry("sun.max.fill", "sunny", yellow),
    entry("sun.max.trianglebadge.exclamationmark.fill", "brightness_alert", yellow),
    entry("sun.min.fill", "light_mode", yellow),
    entry("sunrise.fill", "wb_twilight", yellow),
    entry("sunset.fill", "wb_twilight_2", orange),
    entry("terminal", "terminal"),
    entry("thermometer.medium", "thermometer"),
    entry("thermometer.snowflake", "severe_cold"),
    entry("timer", "timer"),
    entry("trash", "delete"),
    entry("tray", "inbox"),
    entry("tray.and.arrow.down", "move_to_inbox"),
    entry("tray.full.fill", "all_inbox"),
    entry("wind", "air"),
    entry("xmark", "close"),
    entry("xmark.circle.fill", "cancel"),
    entry("xmark.octagon.fill", "dangerous"),
});

// Sorted means by string_view's byte comparison, so "battery.100percent" precedes
// "battery.25percent" because '1' < '2'; the check fails the build on any row out of order, which
// glyph()'s lower_bound relies on.
static_assert(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));

} // namespace

std::optional<SymbolMap::Glyph> SymbolMap::glyph(std::string_view name) {
    // Lookup is a binary search; "cloud", for instance, lands on "cloud.bolt.rain.fill", whose
    // name differs, so no glyph comes back.
    const auto found =
        std::lower_bound(table.begin(), table.end(), name,
                         [](const Entry& entry, std::string_view key) { return entry.name < key; });
    if (found == table.end() || found->name != name) {
        return std::nullopt;
    }
    // Names sharing an icon, such as both gearshape forms on "settings", are separate rows, so
    // each name finds its own filled flag.
    return found->glyph;
}

std::span<const SymbolMap::Entry> SymbolMap::entries() {
    // The span views the static table, so it stays valid for the whole program.
    return table;
}

} // namespace orlet
