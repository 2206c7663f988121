#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct wl_compositor;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_display;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;

class QSocketNotifier;

namespace orlet {

// The notch's own connection to the Wayland compositor, beside whatever Qt's platform uses:
// its events are read on the main thread through a socket notifier, its requests sent before
// the event loop sleeps. It knows the outputs and the seat's pointer, and hands pointer events
// to the surface they are for.
class WaylandConnection : public QObject {
    Q_OBJECT

public:
    // One wl_output as the compositor describes it, in its logical coordinates.
    struct Output {
        std::uint32_t global = 0;
        wl_output* output = nullptr;
        QString name;  ///< the connector ("HDMI-A-1"), or made up before wl_output 4
        QString model; ///< maker and model, to tell monitors apart
        int x = 0;
        int y = 0;
        int modeWidth = 0; ///< pixels
        int modeHeight = 0;
        int transform = 0;
        int scale = 1;
        bool described = false; ///< a first "done" arrived
        WaylandConnection* connection = nullptr;

        // The size on the desktop: turned as shown and divided by the scale.
        QSize logicalSize() const;
    };

    // What a surface hears of the pointer, in its own coordinates.
    class PointerClient {
    public:
        virtual ~PointerClient() = default;
        virtual void pointerEntered(QPointF local) = 0;
        virtual void pointerMoved(QPointF local) = 0;
        virtual void pointerLeft() = 0;
        virtual void pointerButton(Qt::MouseButton button, bool pressed) = 0;
        virtual void pointerScrolled(QPoint angleDelta) = 0;
    };

    // The compositor named by WAYLAND_DISPLAY, its globals known; nothing when there is none.
    static std::unique_ptr<WaylandConnection> open();
    ~WaylandConnection() override;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    bool alive() const { return alive_; }

    void setPointerClient(wl_surface* surface, PointerClient* client);
    void flush();

signals:
    void outputsChanged();
    void lost(); ///< the compositor went away

private:
    explicit WaylandConnection(wl_display* display);
    void readEvents();
    void checkError();
    void setUpCursor();
    PointerClient* clientOf(wl_surface* surface) const;

    // The C listeners reach these.
    friend struct WaylandListeners;
    void globalAdded(std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemoved(std::uint32_t name);
    void seatCapabilities(std::uint32_t capabilities);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unordered_map<wl_surface*, PointerClient*> pointerClients_;
    wl_surface* pointerSurface_ = nullptr;
    std::uint32_t enterSerial_ = 0;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_cursor* cursor_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    bool alive_ = true;
};

} // namespace orlet
