#pragma once

#include "Awake/KeepAwake.h"
#include "Awake/views/AwakeWingModel.h"
#include "AwakeFakes.h"
#include "FakeSystemSource.h"
#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "Media/views/NowPlayingWingModel.h"
#include "MediaFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "System/views/CpuWingModel.h"
#include "TemporaryDirectory.h"
#include "Today/FocusTimer.h"
#include "Today/views/TimerWingModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <thread>

// The wing models of the closed notch, each on its service over fakes and a manual clock, for
// the gallery's wing pieces and its whole notch.
namespace orlet::gallery {

// The now playing service fed by a stand-in helper, lyrics answered on demand.
struct NowPlayingScene {
    class HeldFetcher : public LyricsFetcher {
    public:
        std::unique_ptr<Task> fetch(const LyricsQuery&, Completion done) override {
            calls.push_back(std::move(done));
            return std::make_unique<Task>();
        }
        std::vector<Completion> calls;
    };

    NowPlayingScene() {
        auto launcherOwned = std::make_unique<test::FakeHelperLauncher>();
        auto tasksOwned = std::make_unique<test::FakeBackgroundTasks>();
        launcher = launcherOwned.get();
        tasks = tasksOwned.get();
        service = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
            clock, std::move(launcherOwned), std::make_unique<test::FakeNativePlayers>(),
            std::move(tasksOwned), [](const std::string&) { return std::nullopt; }, nullptr});
        service->attachLyrics(lyrics);
        model = std::make_unique<NowPlayingWingModel>(*service, lyrics);
        service->start();
        launcher->say("{\"type\":\"ready\"}\n");
    }

    // One track from the helper, playing or paused, with `cover` as its artwork unless null.
    void play(const std::string& title, bool playing, const QImage& cover) {
        std::string line = R"({"type":"nowPlaying","title":")" + title + R"(","playing":)" +
                           (playing ? "true" : "false") + R"(,"elapsed":5,"timestamp":1767225600)";
        if (!cover.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            cover.save(&buffer, "PNG");
            line += R"(,"artworkID":")" + title + R"(","artwork":")" +
                    bytes.toBase64().toStdString() + "\"";
        }
        launcher->say(line + "}\n");
        tasks->finishAll();
    }

    // Answers the last lyrics fetch (lyrics were on before the track) with synced lyrics whose
    // first line is current.
    void answerLyrics(const std::string& first) {
        if (!fetcher.calls.empty()) {
            fetcher.calls.back()(LyricsState::synced({{0, first}, {600, "next"}}));
        }
    }

    ManualClock clock;
    test::TemporaryDirectory directory;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string())};
    HeldFetcher fetcher;
    LyricsService lyrics{{clock, defaults, fetcher, {}}};
    test::FakeHelperLauncher* launcher = nullptr;
    test::FakeBackgroundTasks* tasks = nullptr;
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<NowPlayingWingModel> model;
};

// The focus timer and its wing model.
struct TimerScene {
    ManualClock clock;
    FocusTimer timer{{clock, {}}};
    TimerWingModel model{timer, clock};
};

// Keep-awake over fakes and its wing model.
struct AwakeScene {
    ManualClock clock;
    KeepAwake awake{{clock, std::make_shared<test::FakePowerManagement>(),
                     std::make_shared<test::FakeProcessWatcher>(),
                     [] { return std::vector<RunningApp>{}; }}};
    AwakeWingModel model{awake, clock};
};

// The system monitor over a fake machine and the CPU wing's model.
struct CpuScene {
    ManualClock clock;
    std::shared_ptr<test::FakeSystemSource> source = std::make_shared<test::FakeSystemSource>();
    SystemMonitor monitor{clock, std::make_unique<SamplerHub>(source), [] { return 1.0; },
                          [] { return false; }};
    CpuWingModel model{monitor};

    // One sample with the processors busy for `busy` of the time.
    void sample(int busy) {
        source->set({.ticks = std::vector<CPUTicks>{{0, 0, 0, 0}}});
        monitor.setPinnedDemand(true);
        settle();
        source->change([busy](auto& values) {
            (*values.ticks)[0].user += std::uint32_t(busy);
            (*values.ticks)[0].idle += std::uint32_t(100 - busy);
        });
        clock.advance(SystemMonitor::primingGap);
        settle();
        monitor.setPinnedDemand(false);
    }

    // Until the worker's answer reached this thread.
    void settle() {
        for (int i = 0; i < 5000 && clock.pendingCount() == 0; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

} // namespace orlet::gallery
