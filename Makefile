# Front door. Everything real lives in CMake; these targets set up and call it.
JOBS ?= 2
FUZZ_SECONDS ?= 60
IDLE_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps build run test gallery bench sanitize fuzz install uninstall package format clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	@scripts/run.sh build/bin/Orlet

test: build
	@ctest --test-dir build -j $(JOBS) --output-on-failure

# Every view state, rendered offscreen to build/gallery/ with an index page.
gallery: build
	@build/bin/OrletGallery build/gallery
	@build/bin/MenuBarGallery build/gallery
	@cp build/gallery/notch-open-media-playing.png docs/open-notch.png

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLET_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build-asan -j $(JOBS) --output-on-failure

# Each libFuzzer target for FUZZ_SECONDS, starting from the seeds in fuzz/corpus.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DORLET_FUZZ=ON -DORLET_TESTS=OFF -DORLET_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target DecodeFuzzer AgentHookFuzzer TextFuzzer ActivityFuzzer \
		ConnectorFuzzer PendingFuzzer HttpResponseFuzzer
	@scripts/fuzz.sh $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLET_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@build-bench/bin/ProtocolBench
	@build-bench/bin/HelperStartupBench 100
	@build-bench/bin/DispatchPointerBench
	@build-bench/bin/ActivityServerBench
	@build-bench/bin/ActivityCenterBench
	@build-bench/bin/LyricsBench
	@build-bench/bin/HUDIdleBench 60
	@build-bench/bin/WeatherDecodeBench
	@build-bench/bin/SystemSnapshotBench
	@build-bench/bin/SystemMonitorLoad 60 20
	@build-bench/bin/ArtworkTintBench
	@build-bench/bin/CalendarExpandBench
	@xvfb-run -a -s "-screen 0 1440x900x24" build-bench/bin/WeatherAlertBench 20
	@bench/idle.sh build-bench $(IDLE_SECONDS)
	@bench/awake-clipboard-idle.sh build-bench $(IDLE_SECONDS)
	@bench/media_helper_idle.sh build-bench $(IDLE_SECONDS)
	@bench/wing-animation.sh build-bench $(IDLE_SECONDS)
	@bench/agent-wings-cpu.sh build-bench $(IDLE_SECONDS)
	@bench/app-wings.sh build-bench $(IDLE_SECONDS)
	@bench/open-notch.sh build-bench $(IDLE_SECONDS)
	@bench/wayland.sh build-bench $(IDLE_SECONDS)
	@xvfb-run -a -s "-screen 0 1440x900x24" build-bench/bin/OpenNotchChurn 1000

PREFIX ?= /usr/local
# The list of what went where is kept apart: `make package` rewrites the build tree's own.
install: build
	@cmake --install build --prefix $(PREFIX)
	@cp build/install_manifest.txt build/installed-files.txt

# Removes exactly what the last `make install` from this tree put in place.
uninstall:
	@cmake -DMANIFEST=build/installed-files.txt -P cmake/Uninstall.cmake

# The Debian package, in build/package/.
package: build
	@cd build && cpack -G DEB

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-fuzz build-bench
