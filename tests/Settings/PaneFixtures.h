#pragma once

#include "FakeWallpaperSource.h"
#include "HUD/AudioState.h"
#include "HUD/HUDController.h"
#include "HUDFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Platform/Preferences.h"
#include "Settings/AppSettings.h"
#include "Settings/Appearance.h"
#include "Settings/LoginItem.h"
#include "TemporaryDirectory.h"

#include <QWidget>
#include <memory>

namespace orlet::test {

// A login item that remembers its state and refuses while `refuse` is set.
class MemoryLoginItem : public LoginItem {
public:
    bool enabled = false;
    bool refuse = false;

    bool isEnabled() const override { return enabled; }
    std::optional<QString> setEnabled(bool on) override {
        if (refuse) {
            return QStringLiteral("the autostart folder is read-only");
        }
        enabled = on;
        return std::nullopt;
    }
};

// What the four panes read and write: the settings, the appearance and a HUD controller built
// from fakes, on one defaults store of the test's own.
struct PaneServices {
    PaneServices() {
        Preferences::registerDefaults(defaults);
        hud = std::make_unique<HUDController>(HUDController::Environment{
            clock, defaults, [](const TransientActivity&) {}, keyTap, volume, audio, brightness,
            std::make_unique<PowerMonitor>([] { return std::nullopt; }, notifications),
            std::make_unique<AlertMonitor>(clock, sampler, [](std::uint64_t) { return QString(); }),
            std::make_unique<AirPodsMonitor>(clock, defaults, headphones)});
    }

    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string()),
                           clock};
    MemoryLoginItem loginItem;
    AppSettings settings{defaults, loginItem};
    FakeWallpaperSource wallpaper;
    Appearance appearance{Appearance::Environment{defaults, wallpaper, {}}};
    FakeKeyTap keyTap;
    FakeSystemVolume volume;
    AudioState audio{volume};
    FakeBrightness brightness;
    FakePowerNotifications notifications;
    RecordedAlertSampler sampler;
    FakeHeadphoneSource headphones;
    std::unique_ptr<HUDController> hud;
};

// The one child of `root` of type T whose accessible name is `name`.
template <typename T> T* named(const QWidget& root, const QString& name) {
    T* found = nullptr;
    for (T* child : root.findChildren<T*>()) {
        if (child->accessibleName() == name) {
            if (found != nullptr) {
                return nullptr; // names must be unique within a pane
            }
            found = child;
        }
    }
    return found;
}

} // namespace orlet::test
