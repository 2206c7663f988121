#include "FakeSystemSource.h"
#include "Gallery.h"
#include "Platform/ManualClock.h"
#include "System/SamplerHub.h"
#include "System/SystemMonitor.h"
#include "System/views/CpuWingModel.h"

#include <QCoreApplication>
#include <memory>
#include <thread>

namespace orlet::gallery {

namespace {

// The system monitor over a fake machine and the CPU wing's model, on a manual clock.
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

State cpu(const char* state, std::optional<int> busy) {
    const QSizeF size(40, 22);
    return {QStringLiteral("cpu-trailing"), QString::fromUtf8(state), size,
            [size, busy](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<CpuScene>();
                if (busy) {
                    scene->sample(*busy);
                }
                harness.load(QStringLiteral("Orlet.System"), QStringLiteral("CpuTrailing"),
                             {{QStringLiteral("model"), QVariant::fromValue(&scene->model)}}, size);
                keep.emplace_back(scene);
            }};
}

} // namespace

std::vector<State> cpuStates() {
    return {cpu("no-sample", std::nullopt), cpu("sample", 42), cpu("busy", 100)};
}

} // namespace orlet::gallery
