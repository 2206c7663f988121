#pragma once

#include "DBusDaemon.h"
#include "TemporaryDirectory.h"
#include "XDesktop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orlet::test {

// A private headless compositor for one test executable, with no input devices but the test's
// own, gone with everything it started when the object goes: sway with a white background, or
// KWin's virtual backend. Sway refuses to run as root: as root it runs as "nobody", and the
// test, root, still reaches its sockets.
class WaylandDesktop {
public:
    struct Output {
        std::string name; ///< HEADLESS-N, in the order made
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The first output is sway's own HEADLESS-1.
    static std::unique_ptr<WaylandDesktop> startSway(const Output& first);
    static std::optional<std::string> missingTools();
    // One output of `width` x `height`; KWin's fake input is open to every client.
    static std::unique_ptr<WaylandDesktop> startKWin(int width, int height);
    static std::optional<std::string> missingKWin();

    ~WaylandDesktop();

    // What a client needs to find this compositor (and nothing of an X server).
    Environment environment() const;
    std::unique_ptr<BackgroundProcess> launch(const std::vector<std::string>& argv,
                                              const Environment& extra = {}) const;
    // What the compositor said so far on standard error.
    std::string log() const;
    // Sway only: a sway command; whether sway said it succeeded.
    bool command(const std::string& text) const;
    // A new headless output placed and sized as `output` says, once sway shows it.
    bool addOutput(const Output& output);
    // The whole desktop, or one output in its own pixels; empty when grim failed.
    std::optional<Image> screenshot(const std::string& output = {}) const;

private:
    WaylandDesktop() = default;
    std::string swaymsg(const std::vector<std::string>& arguments) const;

    TemporaryDirectory directory_{"/tmp/orlet-way-"};
    std::string runtime_;
    std::string socket_;
    std::string ipc_;
    std::unique_ptr<DBusDaemon> bus_;
    std::unique_ptr<BackgroundProcess> compositor_;
    int outputs_ = 0;
};

} // namespace orlet::test
