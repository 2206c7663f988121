#pragma once

#include "Notch/NotchSurface.h"
#include "Wayland/WaylandConnection.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <array>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;
struct wl_buffer;
struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace orlet {

class NotchContent;
class NotchViewModel;
class WaylandPointerSource;

// One notch on a Wayland output as a layer-shell surface: on the overlay layer, anchored to the
// top edge, reserving no room and taking no keyboard. The view is the same as on X11, drawn
// offscreen by the software renderer into shared-memory buffers only when the scene changed.
// Its input region is the notch's hot area, plus the body while that takes clicks; pointer
// events on it move the notch's pointer and reach the view as Qt mouse events.
class LayerShellPanel : public QObject,
                        public NotchSurface,
                        private WaylandConnection::PointerClient {
    Q_OBJECT

public:
    LayerShellPanel(NotchViewModel& model, WaylandConnection& connection, wl_output* output,
                    WaylandPointerSource& pointer, QQmlEngine& engine,
                    NotchContent* content = nullptr);
    ~LayerShellPanel() override;

    void setFrame(const Rect& frame) override;
    void setIgnoresMouseEvents(bool ignores) override;
    bool ignoresMouseEvents() const override { return ignoresMouseEvents_; }
    void orderFront() override;
    void orderOut() override;

    // Where clicks land on the panel, in its pixels: the hot area (model coordinates, cut to
    // the panel) and, unless clicks pass through, the body. Never empty, or the notch could
    // not hear the pointer arrive.
    static QRegion inputRegion(const Rect& frame, const Rect& hot, const QRect& body,
                               bool ignoresMouseEvents);
    QRegion inputRegion() const;

    QQuickWindow* window() const { return window_.get(); }

signals:
    void frameShown();

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uchar* pixels = nullptr;
        bool busy = false;
    };

    int outputScale() const;
    void setScale(int scale);
    std::size_t bufferBytes() const;
    void createSurface();
    void destroySurface();
    bool createBuffers();
    void destroyBuffers();
    void applyInputRegion();
    void scheduleRender();
    void render();
    void configured(std::uint32_t serial);
    friend struct LayerSurfaceListener;

    void pointerEntered(QPointF local) override;
    void pointerMoved(QPointF local) override;
    void pointerLeft() override;
    void pointerButton(Qt::MouseButton button, bool pressed) override;
    void pointerScrolled(QPoint angleDelta) override;
    void sendMouse(QEvent::Type type, Qt::MouseButton button);

    NotchViewModel& model_;
    WaylandConnection& connection_;
    wl_output* output_;
    WaylandPointerSource& pointer_;
    Rect frame_;
    bool ignoresMouseEvents_ = true;

    std::unique_ptr<QQuickRenderControl> renderControl_;
    std::unique_ptr<QQuickWindow> window_;
    QPointer<QQuickItem> root_;
    QPointer<NotchContent> content_;
    QImage image_; ///< the panel at the output's scale
    int scale_ = 0;

    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    bool configured_ = false;
    std::array<Buffer, 2> buffers_{};
    uchar* memory_ = nullptr;
    std::size_t memorySize_ = 0;
    bool renderPosted_ = false;
    bool renderWaiting_ = false; ///< both buffers were with the compositor
    QPointF pointerAt_;
    Qt::MouseButtons buttons_ = Qt::NoButton;
};

} // namespace orlet
