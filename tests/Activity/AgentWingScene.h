#pragma once

#include "Activity/ActivityCenter.h"
#include "Activity/views/AgentWingModel.h"
#include "FakeWallpaperSource.h"
#include "InstalledApps.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/Appearance.h"
#include "Style/views/AppIcons.h"
#include "TemporaryDirectory.h"

#include <QPainter>
#include <QVariantMap>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orlet::test {

// The agent wings' model on a real activity center (a stand-in server, every application
// allowed at once) and a real appearance, on a manual clock; the applications are installed
// in a private folder with icons. For the view tests and the gallery.
class AgentWingScene {
public:
    // Applications: a terminal with an icon file, an editor with a theme icon, a tool without.
    static inline const ClientIdentity terminal{"org.example.Terminal", "Terminal", std::nullopt};
    static inline const ClientIdentity editor{"org.example.Editor", "Editor", std::nullopt};
    static inline const ClientIdentity bare{"org.example.Bare", "Bare", std::nullopt};

    AgentWingScene() {
        apps.addWithPath(terminal.id, terminalIcon());
        apps.addThemed(editor.id, "example-editor", QColor(0x2f, 0x80, 0xed));
        apps.add(bare.id, "");
        center = std::make_unique<ActivityCenter>(
            ActivityCenter::Environment{clock,
                                        store,
                                        prompt,
                                        [](const TransientActivity&) {},
                                        [this](const std::string&, ActivityTransport::Events) {
                                            return std::make_unique<StandInServer>(sent);
                                        },
                                        "/tmp/orlet-agent-wings.sock",
                                        {}});
        center->start();
        appearance = std::make_unique<Appearance>(
            Appearance::Environment{store, wallpaper, [] { return std::optional<QColor>(); }});
        model = std::make_unique<AgentWingModel>(
            AgentWingModel::Environment{*center, *appearance, icons});
    }

    // Starts (or restarts) activity `id` of `who` with the message's other fields, e.g.
    // R"("title":"Claude Code","progress":0.42)".
    void start(const ClientIdentity& who, const std::string& id, const std::string& fields = {}) {
        send(who, R"({"type":"activity.start","id":")" + id + "\"" +
                      (fields.empty() ? "" : "," + fields) + "}");
    }
    void update(const ClientIdentity& who, const std::string& id, const std::string& fields) {
        send(who, R"({"type":"activity.update","id":")" + id + "\"," + fields + "}");
    }
    // Ends it quietly, with the end message's other fields, e.g. R"("result":"failed")".
    void end(const ClientIdentity& who, const std::string& id, const std::string& fields = {}) {
        send(who, R"({"type":"activity.end","id":")" + id + R"(","quiet":true)" +
                      (fields.empty() ? "" : "," + fields) + "}");
    }

    // Says hello on `who`'s connection, which then owns the activities it starts.
    void helloPersistent(const ClientIdentity& who) {
        send(who, R"({"type":"hello","persistent":true})");
    }
    int connectionOf(const ClientIdentity& who) const { return connections_.at(who.id); }

    QVariantMap properties() const {
        return {{QStringLiteral("agent"), QVariant::fromValue(model.get())}};
    }

    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore store{QString::fromStdString((directory.path() / "defaults.json").string()),
                        clock};
    InstalledApps apps;
    AppIcons icons{apps.entries()};
    FakeWallpaperSource wallpaper;
    // Everything the center sent, with the connection it went to.
    std::vector<std::pair<int, ActivityMessage>> sent;
    std::unique_ptr<ActivityCenter> center;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<AgentWingModel> model;

private:
    // A dark rounded tile with a green prompt, as terminals look.
    static QImage terminalIcon() {
        QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3a, 0x3f, 0x4b));
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
        painter.setPen(
            QPen(QColor(0x4a, 0xde, 0x80), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({{17, 22}, {27, 32}, {17, 42}}));
        painter.drawLine(QPointF(32, 43), QPointF(46, 43));
        return icon;
    }

    class AllowEveryone : public ApprovalPrompt {
    public:
        void ask(const Request&, std::function<void(bool)> answer) override { answer(true); }
    };
    class StandInServer : public ActivityTransport {
    public:
        explicit StandInServer(std::vector<std::pair<int, ActivityMessage>>& sent) : sent_(sent) {}
        void start() override {}
        void stop() override {}
        void send(const ActivityMessage& message, int fd) override {
            sent_.emplace_back(fd, message);
        }

    private:
        std::vector<std::pair<int, ActivityMessage>>& sent_;
    };

    // One connection per application, allowed on its first message.
    void send(const ClientIdentity& who, const std::string& line) {
        auto [found, added] = connections_.try_emplace(who.id, 3 + int(connections_.size()));
        if (added) {
            center->connected(found->second, who);
        }
        center->received(found->second, line);
        using namespace std::chrono_literals;
        clock.advance(0ms);
    }

    AllowEveryone prompt;
    std::map<std::string, int> connections_;
};

} // namespace orlet::test
