/*
 * Holds the fixed table of settings panes in display order and maps between each pane, its stored
 * key and its label; current and select read and write the chosen pane's key through
 * DefaultsStore.
 */
#include "Settings/SettingsPanes.h"

#include "Platform/DefaultsStore.h"

#include <algorithm>
#include <array>

namespace orlet {

namespace {

using Pane = SettingsPanes::Pane;

// Each Pane value appears exactly once here, so the search in info always finds an entry.
constexpr std::array<SettingsPanes::Info, 8> panes{{
    {Pane::General, "general", "General", "gearshape"},
    {Pane::Appearance, "appearance", "Appearance", "paintpalette"},
    {Pane::Tabs, "tabs", "Tabs", "rectangle.3.group"},
    {Pane::System, "system", "System", "cpu"},
    {Pane::HUD, "hud", "HUD & Alerts", "speaker.wave.2"},
    {Pane::Connections, "connections", "Connections", "point.3.connected.trianglepath.dotted"},
    {Pane::Permissions, "permissions", "Permissions", "lock.shield"},
    {Pane::About, "about", "About", "info.circle"},
}};

} // namespace

std::span<const SettingsPanes::Info> SettingsPanes::all() {
    return panes;
}

const SettingsPanes::Info& SettingsPanes::info(Pane pane) {
    return *std::find_if(panes.begin(), panes.end(),
                         [pane](const Info& info) { return info.pane == pane; });
}

std::optional<SettingsPanes::Pane> SettingsPanes::fromKey(const QString& key) {
    const auto found = std::find_if(panes.begin(), panes.end(), [&key](const Info& info) {
        return key == QLatin1String(info.key);
    });
    return found == panes.end() ? std::nullopt : std::optional(found->pane);
}

SettingsPanes::SettingsPanes(DefaultsStore& defaults) : defaults_(defaults) {}

SettingsPanes::Pane SettingsPanes::current() const {
    const auto stored = defaults_.string(QLatin1String(storedKey));
    // A missing value, or a key that matches no entry, falls back to General.
    return stored ? fromKey(*stored).value_or(Pane::General) : Pane::General;
}

void SettingsPanes::select(Pane pane) {
    // Writes only when the stored key differs, so selecting the pane already shown leaves the
    // store untouched.
    if (defaults_.string(QLatin1String(storedKey)) != QLatin1String(info(pane).key)) {
        defaults_.set(QLatin1String(storedKey), QString::fromLatin1(info(pane).key));
    }
}

} // namespace orlet
