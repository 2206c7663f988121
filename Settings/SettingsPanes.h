#pragma once

#include <QString>
#include <optional>
#include <span>

namespace orlet {

class DefaultsStore;

// The settings window's panes, in their order, and the one that shows: persisted under
// "settings.pane" so it survives restarts, and so that another part of the program can choose
// the pane by writing the key before opening the window.
class SettingsPanes {
public:
    enum class Pane { General, Appearance, Tabs, System, HUD, Connections, Permissions, About };

    struct Info {
        Pane pane;
        const char* key;    ///< stored under "settings.pane"
        const char* title;  ///< the pane's button
        const char* symbol; ///< its icon
    };

    static constexpr const char* storedKey = "settings.pane";

    static std::span<const Info> all();
    static const Info& info(Pane pane);
    static std::optional<Pane> fromKey(const QString& key);

    explicit SettingsPanes(DefaultsStore& defaults);

    // The stored pane; "general" when none or an unknown one is stored.
    Pane current() const;
    // Shows `pane` from now on, and after a restart.
    void select(Pane pane);

private:
    DefaultsStore& defaults_;
};

} // namespace orlet
