/*
 * Gallery states for the system tab. Each state, when rendered, builds a SystemTabScene and hides
 * the chosen stats. It then opens the scene on a fake machine altered by `change`, runs further
 * one-second passes of drifting load, and loads SystemTabView on the scene's properties. The scene
 * goes into `keep` so the objects the view binds to stay alive after the render function returns.
 * With zero passes nothing is opened at all, which is what gives the no-sample state.
 */
#include "Gallery.h"
#include "SystemTabScene.h"

#include <cmath>
#include <memory>

namespace orlet::gallery {

namespace {

using Stat = AppSettings::Stat;
using Values = test::FakeSystemSource::Values;

const QSizeF tab(532, 142);

// `passes` samples of a machine whose load drifts like a busy minute, eight processors apart.
std::vector<int> busy(int pass) {
    std::vector<int> loads;
    for (int core = 0; core < 8; ++core) {
        // The wave stays within 0.1 to 0.9, so cores 0 to 3 land in 9..81 and cores 4 to 7 in
        // 4..36; for pass 0, core 0 gets sin(0) = 0, a wave of 0.5 and a load of 0.5 × 90 = 45.
        const double wave = 0.5 + 0.4 * std::sin(pass * 0.21 + core * 0.8);
        loads.push_back(int(std::lround(wave * (core < 4 ? 90 : 40))));
    }
    return loads;
}

State system(const char* name, std::function<void(Values&)> change, std::set<Stat> hidden,
             int passes) {
    return {QStringLiteral("system-tab"), QString::fromUtf8(name), tab,
            [change, hidden, passes](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<test::SystemTabScene>();
                scene->settings.setHiddenStats(hidden);
                // The open counts as pass 0, so `passes` includes it: 61 passes is one open plus
                // 60 further one-second passes.
                if (passes > 0) {
                    Values values = test::SystemTabScene::machine();
                    change(values);
                    scene->open(values, busy(0));
                    for (int pass = 1; pass < passes; ++pass) {
                        // The graphics load follows the processors loosely.
                        scene->source->change([pass](Values& v) {
                            // A machine whose accelerator list was cleared is left that way, so
                            // the no-gpu state's fake never regains an accelerator during the
                            // passes.
                            if (!v.acceleratorPercents.empty()) {
                                v.acceleratorPercents = {30 + 25 * std::sin(pass * 0.13)};
                            }
                        });
                        scene->pass(busy(pass), std::chrono::seconds(1), 1'840'000 + pass * 9000,
                                    212'000);
                    }
                }
                harness.load(QStringLiteral("Orlet.System"), QStringLiteral("SystemTabView"),
                             scene->properties(), tab);
                keep.emplace_back(scene);
            }};
}

} // namespace

std::vector<State> systemTabStates() {
    constexpr std::uint64_t GiB = 1ULL << 30;
    const auto same = [](Values&) {};
    return {
        system("no-sample", same, {}, 0),
        system("all-tiles", same, {}, 61),
        system("only-storage", same,
               {Stat::cpu, Stat::gpu, Stat::ram, Stat::network, Stat::battery}, 3),
        system(
            "no-battery", [](Values& v) { v.powerSources = std::vector<PowerSource>{}; }, {}, 20),
        system(
            "no-gpu", [](Values& v) { v.acceleratorPercents.clear(); }, {}, 20),
        system(
            "under-pressure",
            [GiB](Values& v) {
                // The power edits below index the first power source, so this change needs the
                // default machine to hold at least one.
                v.memory->internal = 14 * GiB;
                v.memory->swapUsed = 3 * GiB / 2;
                v.pressureLevel = 4;
                v.volume = StorageStats{1'000'000'000'000, 80'000'000'000};
                (*v.powerSources)[0].isCharging = true;
                (*v.powerSources)[0].isOnACPower = true;
                (*v.powerSources)[0].currentCapacity = 12;
                (*v.powerSources)[0].minutesToFull = 95;
            },
            {}, 8),
    };
}

} // namespace orlet::gallery
