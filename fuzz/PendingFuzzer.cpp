// Whatever an application sends while the user is asked about it, once allowed its activities
// stand as they would had it been allowed from the start; and no application ever shows more
// than its share of activities.
#include "Activity/ActivityCenter.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace orlet;
using namespace std::chrono_literals;

class NoWire : public ActivityTransport {
public:
    void start() override {}
    void stop() override {}
    void send(const ActivityMessage&, int) override {}
};

class LaterPrompt : public ApprovalPrompt {
public:
    void ask(const Request&, std::function<void(bool)> answer) override {
        answer_ = std::move(answer);
    }
    void allow() {
        if (answer_) {
            std::exchange(answer_, nullptr)(true);
        }
    }

private:
    std::function<void(bool)> answer_;
};

const std::string& folder() {
    static const std::string path = [] {
        static int argc = 1;
        static char name[] = "PendingFuzzer";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("com.brambleowl.orlet.*=false"));
        // Every answer is saved and synced; in memory that costs little.
        std::string pattern = std::filesystem::is_directory("/dev/shm")
                                  ? "/dev/shm/orlet-fuzz-XXXXXX"
                                  : "/tmp/orlet-fuzz-XXXXXX";
        return std::string(::mkdtemp(pattern.data()));
    }();
    return path;
}

// The active list the lines leave, the clock standing still; without the connection a
// persistent hello binds, since only the latest hellos wait for the answer.
std::vector<ActivityItem> activities(const std::vector<std::string>& lines, bool queued) {
    const std::string defaultsPath = folder() + "/defaults.json";
    std::filesystem::remove(defaultsPath);
    DefaultsStore defaults(QString::fromStdString(defaultsPath));
    ManualClock clock;
    LaterPrompt prompt;
    ActivityCenter center(
        {clock,
         defaults,
         prompt,
         {},
         [](const std::string&, ActivityTransport::Events) { return std::make_unique<NoWire>(); },
         folder() + "/orlet.sock",
         {}});
    center.start();
    center.connected(5, {"org.example.Agent", "Agent", std::nullopt});
    if (!queued) {
        center.received(5, R"({"type":"ping"})");
        clock.advance(0ms);
        prompt.allow();
    }
    for (const std::string& line : lines) {
        center.received(5, line);
    }
    clock.advance(0ms);
    prompt.allow();

    if (center.active().size() > ActivityCenter::activeLimit ||
        center.activeModel()->count() != static_cast<int>(center.active().size()) ||
        center.recent().size() > ActivityCenter::recentLimit) {
        std::abort();
    }
    std::vector<ActivityItem> items(center.active().begin(), center.active().end());
    for (ActivityItem& item : items) {
        item.connection.reset();
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t starts = 0;
    for (std::size_t begin = 0; begin < input.size();) {
        std::size_t feed = input.find('\n', begin);
        if (feed == std::string_view::npos) {
            feed = input.size();
        }
        if (feed > begin) {
            lines.emplace_back(input.substr(begin, feed - begin));
            starts += lines.back().find("activity.start") != std::string::npos ? 1 : 0;
        }
        begin = feed + 1;
    }
    const std::vector<ActivityItem> direct = activities(lines, false);
    const std::vector<ActivityItem> queued = activities(lines, true);
    // Past the share, an update may reach an activity in the queue that a running application
    // had already stopped; only the share itself is checked then.
    if (starts < ActivityCenter::activeLimit && direct != queued) {
        std::abort();
    }
    return 0;
}
