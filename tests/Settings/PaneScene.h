// The services the Tabs, Connections and Permissions panes read and write, built on a manual
// clock, a private defaults file and a scratch home.
#pragma once

#include "Activity/ActivityCenter.h"
#include "NoLoginItem.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "Shelf/ClipboardHistory.h"
#include "Shelf/Pasteboard.h"
#include "TemporaryDirectory.h"
#include "WeatherFakes.h"

#include <memory>
#include <system_error>
#include <vector>

namespace orlet::test {

// Reports a change count that stays at zero, no types and no data, and drops any text written to
// it, so the clipboard history in the scene has nothing to pick up.
class StillPasteboard : public Pasteboard {
public:
    std::uint64_t changeCount() const override { return 0; }
    QStringList types() const override { return {}; }
    std::optional<QByteArray> data(const QString&) const override { return std::nullopt; }
    std::optional<QString> text() const override { return std::nullopt; }
    void setText(const QString&) override {}
};

// Never calls the callback, so any approval the activity center asks for stays unanswered.
class SilentPrompt : public ApprovalPrompt {
public:
    void ask(const Request&, std::function<void(bool)>) override {}
};

// A transport whose start, stop and send do nothing; the center's server factory hands out one of
// these.
class IdleServer : public ActivityTransport {
public:
    void start() override {}
    void stop() override {}
    void send(const ActivityMessage&, int) override {}
};

struct PaneScene {
    // Known applications as the center stores them, before it is made.
    explicit PaneScene(const QByteArray& knownApps = {}) {
        // An empty argument leaves the key unset, so the center starts from whatever it finds in
        // the fresh defaults file.
        if (!knownApps.isEmpty()) {
            defaults.set(QStringLiteral("activity.apps"), knownApps);
        }
        // The center is built in the body rather than in its member initializer because the
        // known-apps write above must come first. By now every member, prompt included, has been
        // constructed.
        center = std::make_unique<ActivityCenter>(ActivityCenter::Environment{
            clock,
            defaults,
            prompt,
            [](const TransientActivity&) {},
            [](const std::string&, ActivityTransport::Events) {
                return std::make_unique<IdleServer>();
            },
            (directory.path() / "orlet.sock").string(),
            {},
        });
    }

    // Only a path inside the scratch directory: nothing creates it here, so tests make the folders
    // they need.
    std::filesystem::path home() const { return directory.path() / "home"; }

    // Declared first so that its path exists before defaults and the center use it, and it is
    // destroyed after them.
    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string()),
                           clock};
    NoLoginItem loginItem;
    AppSettings settings{defaults, loginItem};
    FakeWeather weatherSource{clock};
    FakeLocation location;
    // The last callback always answers false.
    WeatherService weather{{clock, defaults, weatherSource, location, {}, [] { return false; }}};
    SilentPrompt prompt;
    std::unique_ptr<ActivityCenter> center;
    // Fed the still pasteboard, so enabling history records no entries.
    ClipboardHistory clipboard{clock, defaults, std::make_shared<StillPasteboard>()};
};

} // namespace orlet::test
