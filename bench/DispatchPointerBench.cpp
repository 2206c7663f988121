// Cost of one pointer movement through the coordinator to every notch, and proof that it does
// not allocate.
#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Notch/NotchCoordinator.h"
#include "NotchFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

// Only totals are read, so relaxed ordering is enough.
std::atomic<long long> allocations{0};

} // namespace

// Replaces the global operator new for the whole binary, so every allocation, the coordinator's
// included, is counted.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A request of zero bytes asks malloc for 1 byte, so a valid zero-size request is not met with
    // a null result that would throw.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
// These must pair with the malloc in operator new, sized delete included.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace orlet;

using test::NoLoginItem;

void BM_DispatchPointer(benchmark::State& state) {
    // range(0) is the display count and range(1) says whether the pointer is over the notch.
    const auto notches = static_cast<int>(state.range(0));
    const bool overNotch = state.range(1) != 0;
    test::TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore store(QString::fromStdString((directory.path() / "defaults.json").string()));
    NoLoginItem login;
    AppSettings settings(store, login);
    SettingsNotchPreferences preferences(settings);
    test::FakeScreens screens;
    for (int i = 0; i < notches; ++i) {
        DisplayInfo display;
        display.id = static_cast<std::uint32_t>(i + 1);
        // Displays sit side by side, each 1440 wide; display i = 2 spans x 2880 to 4320, and its
        // visible frame is 24 shorter.
        display.measurements.frame = {1440.0 * i, 0, 1440, 900};
        display.measurements.visibleFrame = {1440.0 * i, 0, 1440, 876};
        display.isMain = i == 0;
        screens.list.push_back(display);
    }
    test::FakePointer pointer;
    NotchCoordinator coordinator(
        {clock,
         preferences,
         store,
         screens,
         pointer,
         [](NotchViewModel&, const DisplayInfo&) { return std::make_unique<test::FakeSurface>(); },
         {},
         {},
         nullptr,
         nullptr});
    coordinator.start();
    // Settle into the state being measured: hovering an open notch, or moving elsewhere.
    pointer.at = overNotch ? Point{720, 895} : Point{300, 300};
    // The point (720, 895) is the first display's horizontal middle, 5 px above its 900 bottom
    // edge; (300, 300) is away from it.
    coordinator.dispatchPointer();
    clock.advance(std::chrono::seconds(1));

    // The baseline comes after setup and settling, so only allocations in the timed loop count.
    const long long before = allocations.load();
    double x = 0;
    for (auto _ : state) {
        // x cycles 0, 1, …, 21, then back to 0, so each event moves the pointer yet keeps it
        // within 22 px of where it settled.
        x = x > 20 ? 0 : x + 1;
        pointer.at = overNotch ? Point{710 + x, 890} : Point{300 + x, 300};
        coordinator.dispatchPointer();
    }
    // The result is allocations per event; 0 shows that dispatchPointer allocated nothing.
    state.counters["allocations_per_event"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.counters["notches"] = notches;
}
BENCHMARK(BM_DispatchPointer)
    ->ArgNames({"notches", "over"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1});

} // namespace
