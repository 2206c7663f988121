#pragma once

#include "Awake/KeepAwake.h"
#include "Awake/views/AwakeWingModel.h"
#include "AwakeFakes.h"
#include "FakeSystemSource.h"
#include "Media/views/NowPlayingWingModel.h"
#include "NowPlayingScene.h"
#include "Platform/ManualClock.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "System/views/CpuWingModel.h"
#include "Today/FocusTimer.h"
#include "Today/views/TimerWingModel.h"

#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The wing models of the closed notch, each on its service over fakes and a manual clock, for
// the gallery's wing pieces and its whole notch.
namespace orlet::gallery {

// The now playing service fed by a stand-in helper, lyrics answered on demand, and the music
// wing's model.
struct NowPlayingWingScene : test::NowPlayingScene {
    using NowPlayingScene::play;

    // One track from the helper, playing or paused, with `cover` as its artwork unless null.
    void play(const std::string& title, bool playing, const QImage& cover) {
        play({.title = title,
              .artist = "",
              .album = "",
              .duration = std::nullopt,
              .elapsed = 5,
              .playing = playing,
              .artwork = cover.isNull() ? std::nullopt : std::optional<QImage>(cover)});
    }

    NowPlayingWingModel model{*service, lyrics};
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
