#pragma once

#include "DBusDaemon.h"
#include "TemporaryDirectory.h"
#include "XDesktop.h"

#include <memory>
#include <optional>
#include <string>

namespace orlet::test {

// GNOME's Wayland compositor without a screen: mutter 43 headless with one virtual monitor,
// Xwayland for X11 clients, and its remote-desktop D-Bus API on a private session bus to move
// and click the pointer as a mouse does. Gone with everything it started when the object goes.
class MutterDesktop {
public:
    // Why it cannot run here, or nothing when it can.
    static std::optional<std::string> missingTools();
    // Throws when mutter, Xwayland or the pointer driver do not come up.
    static std::unique_ptr<MutterDesktop> start(int width, int height);

    ~MutterDesktop();
    MutterDesktop(const MutterDesktop&) = delete;
    MutterDesktop& operator=(const MutterDesktop&) = delete;

    // Xwayland's display (":3"), reachable from this process too.
    const std::string& x11Display() const { return x11Display_; }
    // For an X11 client: DISPLAY, XAUTHORITY, the session bus, PATH and a HOME of its own.
    Environment x11Environment() const;
    // For a native Wayland client (GTK with GDK_BACKEND=wayland).
    Environment waylandEnvironment() const;
    std::string log() const;

    // Moves the pointer to (x, y) in one step; over an X11 window Xwayland reports it as raw
    // motion, over a native window no X11 client hears of it.
    void movePointer(int x, int y);
    // Button 1 is the left.
    void click(int x, int y);

    std::vector<WindowInfo> x11WindowsNamed(const std::string& name) const;

private:
    MutterDesktop() = default;
    void send(const std::string& command);

    TemporaryDirectory runtime_{"/tmp/orlet-mutter-"};
    DBusDaemon bus_;
    std::unique_ptr<BackgroundProcess> mutter_;
    std::unique_ptr<BackgroundProcess> pointer_;
    int commands_ = -1; ///< the pointer driver's command pipe
    int sent_ = 0;
    std::string x11Display_;
    std::string xauthority_;
};

} // namespace orlet::test
