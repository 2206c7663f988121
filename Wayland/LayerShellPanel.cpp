/*
 * Shows the notch's QML view on a wlr-layer-shell overlay surface of one Wayland output, without a
 * Qt platform window: the scene renders offscreen through QQuickRenderControl into a QImage, which
 * is copied into a shared-memory buffer and attached to the surface. The surface is first
 * committed without a buffer; the compositor's configure is acknowledged and triggers the first
 * frame, while later frames are coalesced by scheduleRender and held back while every buffer is
 * still with the compositor. Pointer events from the connection are replayed to the offscreen
 * window as Qt events and reported to the shared pointer source, and the input region follows the
 * notch model's shape.
 */
#include "Wayland/LayerShellPanel.h"

#include "Notch/NotchGeometry.h"
#include "Notch/NotchViewModel.h"
#include "Notch/views/NotchContent.h"
#include "Notch/views/NotchPanel.h"
#include "Notch/views/NotchViewSetup.h"
#include "Platform/Log.h"
#include "Wayland/WaylandPointerSource.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace orlet {
namespace {

// The panel's fixed size in logical pixels, taken from the notch geometry.
constexpr int panelWidth = static_cast<int>(NotchGeometry::panelWidth);
constexpr int panelHeight = static_cast<int>(NotchGeometry::panelHeight);

} // namespace

// Adapts the Wayland protocol's C listener tables to the panel, which is passed as each listener's
// data pointer.
struct LayerSurfaceListener {
    static LayerShellPanel* of(void* data) { return static_cast<LayerShellPanel*>(data); }

    static constexpr zwlr_layer_surface_v1_listener layer{
        [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
            of(data)->configured(serial);
        },
        [](void* data, zwlr_layer_surface_v1*) {
            // The compositor took the surface away, usually with its output: the panel
            // waits for the displays to be rebuilt.
            of(data)->destroySurface();
        },
    };

    static constexpr wl_buffer_listener buffer{
        [](void* data, wl_buffer* released) {
            LayerShellPanel* panel = of(data);
            for (auto& slot : panel->buffers_) {
                if (slot.buffer == released) {
                    slot.busy = false;
                }
            }
            // A frame was refused for want of a free buffer; this release lets it go out now.
            if (panel->renderWaiting_) {
                panel->renderWaiting_ = false;
                panel->scheduleRender();
            }
        },
    };
};

LayerShellPanel::LayerShellPanel(NotchViewModel& model, WaylandConnection& connection,
                                 wl_output* output, WaylandPointerSource& pointer,
                                 QQmlEngine& engine, NotchContent* content)
    : model_(model), connection_(connection), output_(output), pointer_(pointer),
      renderControl_(std::make_unique<QQuickRenderControl>()),
      window_(std::make_unique<QQuickWindow>(renderControl_.get())),
      content_(content != nullptr ? content : new NotchContent({}, this)),
      image_(panelWidth, panelHeight, QImage::Format_ARGB32_Premultiplied) {
    window_->setColor(Qt::transparent);
    window_->setGeometry(0, 0, panelWidth, panelHeight);
    window_->setTitle(QStringLiteral("Orlet"));
    image_.fill(Qt::transparent);

    QQmlComponent component(&engine, NotchViewSetup::source());
    QObject* made = component.createWithInitialProperties(
        NotchViewSetup::properties(model_, *content_, *this), engine.rootContext());
    if (made == nullptr) {
        for (const QQmlError& error : component.errors()) {
            qCCritical(logApp()) << "Notch view:" << error.toString();
        }
    }
    root_ = qobject_cast<QQuickItem*>(made);
    if (root_) {
        // Owned by the window and placed under its content item at the panel's size, so the
        // offscreen window renders it.
        root_->setParent(window_.get());
        root_->setParentItem(window_->contentItem());
        root_->setSize(QSizeF(panelWidth, panelHeight));
    } else {
        // A root that is not a visual item cannot be shown; it is deleted rather than leaked.
        delete made;
    }

    // The software renderer needs no graphics device; any other one does.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software") &&
        !renderControl_->initialize()) {
        qCCritical(logApp()) << "The notch's offscreen renderer did not start";
    }
    // Sets up the image and render target at scale 1; createSurface moves them to the output's
    // scale.
    setScale(1);
    connect(renderControl_.get(), &QQuickRenderControl::renderRequested, this,
            &LayerShellPanel::scheduleRender);
    connect(renderControl_.get(), &QQuickRenderControl::sceneChanged, this,
            &LayerShellPanel::scheduleRender);
    // A new notch shape changes where the panel takes clicks, so the input region is sent again.
    connect(&model_, &NotchViewModel::shapeChanged, this, &LayerShellPanel::applyInputRegion);
}

LayerShellPanel::~LayerShellPanel() {
    // Releases the Wayland surface, the buffers and the pointer registration first.
    destroySurface();
    // The view goes before the renderer it draws with.
    delete root_.data();
    window_.reset();
    renderControl_.reset();
}

void LayerShellPanel::setFrame(const Rect& frame) {
    // The compositor places the surface; the frame tells where the pointer is in notch terms.
    frame_ = frame;
    // A new scale changes the output's size too: drawn afresh at its density.
    if (surface_ != nullptr && outputScale() != scale_) {
        // The buffer size and buffer scale are fixed per surface here, so a scale change rebuilds
        // the surface; createSurface applies the input region itself.
        destroySurface();
        createSurface();
        return;
    }
    applyInputRegion();
}

void LayerShellPanel::setIgnoresMouseEvents(bool ignores) {
    if (ignores == ignoresMouseEvents_) {
        return;
    }
    ignoresMouseEvents_ = ignores;
    applyInputRegion();
}

QRegion LayerShellPanel::inputRegion(const Rect& frame, const Rect& hot, const QRect& body,
                                     bool ignoresMouseEvents) {
    // Flips from the frame's y-up coordinates to the surface's y-down ones: with the frame at x
    // 100 and top 1080, and the hot rect at x 150, top 1070, 200 by 32, the local rect is 50, 10,
    // 200 by 32.
    const QRectF local(hot.x - frame.x, frame.maxY() - hot.maxY(), hot.width, hot.height);
    const QRect panel(0, 0, panelWidth, panelHeight);
    QRegion region(local.toAlignedRect().intersected(panel));
    // The body takes clicks unless mouse events are ignored; even then it is added when the hot
    // area falls wholly outside the panel.
    if (!ignoresMouseEvents || region.isEmpty()) {
        region += body.intersected(panel);
    }
    return region;
}

QRegion LayerShellPanel::inputRegion() const {
    return inputRegion(frame_, model_.hotRect(),
                       NotchPanel::bodyRect(model_.bodySize(), model_.usesOpenShape()),
                       ignoresMouseEvents_);
}

void LayerShellPanel::applyInputRegion() {
    if (surface_ == nullptr || !connection_.alive()) {
        return;
    }
    wl_region* region = wl_compositor_create_region(connection_.compositor());
    for (const QRect& rect : inputRegion()) {
        wl_region_add(region, rect.x(), rect.y(), rect.width(), rect.height());
    }
    wl_surface_set_input_region(surface_, region);
    // The surface keeps its own copy of the region, so the region object can go at once.
    wl_region_destroy(region);
    // Before the first configure the initial commit carries it.
    if (configured_) {
        wl_surface_commit(surface_);
    }
}

void LayerShellPanel::orderFront() {
    if (surface_ == nullptr) {
        createSurface();
    }
}

void LayerShellPanel::orderOut() {
    destroySurface();
}

int LayerShellPanel::outputScale() const {
    for (const auto& output : connection_.outputs()) {
        if (output->output == output_) {
            // Scales outside 1 to 4 are held to that range; an output no longer listed gives 1.
            return std::clamp(output->scale, 1, 4);
        }
    }
    return 1;
}

void LayerShellPanel::setScale(int scale) {
    // Drawn at the output's own pixel density: upscaled by the compositor, text would blur.
    scale_ = scale;
    // At scale 2 the image is twice the panel's size each way, while the pixel ratio keeps the
    // scene laid out in panel units.
    image_ = QImage(panelWidth * scale, panelHeight * scale, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(scale);
    image_.fill(Qt::transparent);
    QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&image_);
    target.setDevicePixelRatio(scale);
    window_->setRenderTarget(target);
}

std::size_t LayerShellPanel::bufferBytes() const {
    // One buffer's size: the image's stride times its rows, so it changes with the scale.
    return static_cast<std::size_t>(image_.bytesPerLine()) *
           static_cast<std::size_t>(image_.height());
}

void LayerShellPanel::createSurface() {
    if (!connection_.alive() || connection_.layerShell() == nullptr) {
        return;
    }
    // The buffers are sized for the old scale, so they are dropped before the image is resized.
    if (const int scale = outputScale(); scale != scale_) {
        destroyBuffers();
        setScale(scale);
    }
    // Buffers are made here when there are none; if shared memory can't be had, no surface is
    // made.
    if (buffers_[0].buffer == nullptr && !createBuffers()) {
        return;
    }
    surface_ = wl_compositor_create_surface(connection_.compositor());
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), surface_, output_,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "orlet-notch");
    zwlr_layer_surface_v1_add_listener(layer_, &LayerSurfaceListener::layer, this);
    zwlr_layer_surface_v1_set_size(layer_, panelWidth, panelHeight);
    // Anchored to the top edge alone: centred on it.
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    // Reserves nothing, and is not pushed down by a bar that does: the notch sits at the edge.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    // The buffer holds scale pixels per surface unit, which keeps the surface at the panel's
    // logical size.
    wl_surface_set_buffer_scale(surface_, scale_);
    connection_.setPointerClient(surface_, this);
    applyInputRegion();
    // This first commit carries no buffer; the compositor answers with a configure, which triggers
    // the first render.
    wl_surface_commit(surface_);
    connection_.flush();
}

void LayerShellPanel::destroySurface() {
    if (surface_ == nullptr) {
        return;
    }
    // Ends the hover if this panel holds the pointer, so the pointer source is not left on a panel
    // with no surface.
    if (pointer_.panel() == this) {
        pointer_.left(this);
    }
    connection_.setPointerClient(surface_, nullptr);
    // With the connection gone, the Wayland objects are only forgotten, not destroyed.
    if (connection_.alive()) {
        zwlr_layer_surface_v1_destroy(layer_);
        wl_surface_destroy(surface_);
    }
    layer_ = nullptr;
    surface_ = nullptr;
    // A new surface must be configured again before anything is drawn.
    configured_ = false;
    destroyBuffers();
    connection_.flush();
}

bool LayerShellPanel::createBuffers() {
    const int fd = memfd_create("orlet-notch", MFD_CLOEXEC);
    // One file holds every slot back to back, its size the slot count times one buffer's size.
    memorySize_ = bufferBytes() * buffers_.size();
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(memorySize_)) != 0) {
        qCWarning(logApp()) << "No shared memory for the notch panel:" << std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    void* memory = mmap(nullptr, memorySize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        qCWarning(logApp()) << "No shared memory for the notch panel:" << std::strerror(errno);
        close(fd);
        return false;
    }
    memory_ = static_cast<uchar*>(memory);
    wl_shm_pool* pool =
        wl_shm_create_pool(connection_.shm(), fd, static_cast<std::int32_t>(memorySize_));
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        Buffer& slot = buffers_[i];
        // ARGB8888 is premultiplied, little-endian: QImage's ARGB32_Premultiplied byte for byte.
        slot.buffer = wl_shm_pool_create_buffer(
            pool, static_cast<std::int32_t>(i * bufferBytes()), image_.width(), image_.height(),
            static_cast<std::int32_t>(image_.bytesPerLine()), WL_SHM_FORMAT_ARGB8888);
        // Slot i begins i buffer sizes into the mapping, matching the offset given to the
        // compositor.
        slot.pixels = memory_ + i * bufferBytes();
        slot.busy = false;
        wl_buffer_add_listener(slot.buffer, &LayerSurfaceListener::buffer, this);
    }
    // Buffers made from a pool stay valid after it goes, so the pool and the descriptor are closed
    // now; the mapping stays until destroyBuffers.
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

void LayerShellPanel::destroyBuffers() {
    for (Buffer& slot : buffers_) {
        if (slot.buffer != nullptr && connection_.alive()) {
            wl_buffer_destroy(slot.buffer);
        }
        // Each slot returns to empty and free, so the next createSurface makes buffers again.
        slot = {};
    }
    if (memory_ != nullptr) {
        munmap(memory_, memorySize_);
        memory_ = nullptr;
    }
    // A frame waiting for a buffer has nothing left to wait for.
    renderWaiting_ = false;
}

void LayerShellPanel::configured(std::uint32_t serial) {
    // Every configure is acknowledged; only the first draws, and later ones leave the fixed-size
    // panel as it is.
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    const bool first = !configured_;
    configured_ = true;
    if (first) {
        render();
    }
}

void LayerShellPanel::scheduleRender() {
    // A burst of changes is drawn once, when the loop comes round.
    if (renderPosted_) {
        return;
    }
    // Cleared before render runs, so changes made while rendering post a new round.
    renderPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            renderPosted_ = false;
            render();
        },
        Qt::QueuedConnection);
}

void LayerShellPanel::render() {
    if (!configured_ || surface_ == nullptr || !connection_.alive()) {
        return;
    }
    Buffer* free = nullptr;
    for (Buffer& slot : buffers_) {
        if (!slot.busy) {
            free = &slot;
            break;
        }
    }
    if (free == nullptr) {
        // Every buffer is with the compositor; the next buffer release schedules this render
        // again.
        renderWaiting_ = true;
        return;
    }
    // Polish, sync and render in this order draw the scene into image_, the window's render
    // target.
    renderControl_->polishItems();
    renderControl_->beginFrame();
    renderControl_->sync();
    renderControl_->render();
    renderControl_->endFrame();
    // The image and each buffer share stride and height, so the whole frame is copied in one
    // block.
    std::memcpy(free->pixels, image_.constBits(), bufferBytes());
    // Held until the compositor sends the buffer's release.
    free->busy = true;
    wl_surface_attach(surface_, free->buffer, 0, 0);
    // Damage is in surface units, so the whole logical panel is marked whatever the scale.
    wl_surface_damage(surface_, 0, 0, panelWidth, panelHeight);
    wl_surface_commit(surface_);
    connection_.flush();
    emit frameShown();
}

void LayerShellPanel::sendMouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF global = window_->mapToGlobal(pointerAt_);
    // Uses the last pointer position and the buttons as held now; for a release the button is
    // already cleared from them.
    QMouseEvent event(type, pointerAt_, global, button, buttons_, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &event);
}

void LayerShellPanel::pointerEntered(QPointF local) {
    pointerAt_ = local;
    buttons_ = Qt::NoButton;
    pointer_.entered(this, frame_, local);
    sendMouse(QEvent::MouseMove, Qt::NoButton);
}

void LayerShellPanel::pointerMoved(QPointF local) {
    pointerAt_ = local;
    pointer_.moved(this, frame_, local);
    sendMouse(QEvent::MouseMove, Qt::NoButton);
}

void LayerShellPanel::pointerLeft() {
    pointer_.left(this);
    // Releases each held button before the leave, so the view does not stay pressed after the
    // pointer has gone.
    if (buttons_ != Qt::NoButton) {
        const Qt::MouseButtons held = buttons_;
        buttons_ = Qt::NoButton;
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (held.testFlag(button)) {
                sendMouse(QEvent::MouseButtonRelease, button);
            }
        }
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window_.get(), &leave);
}

void LayerShellPanel::pointerButton(Qt::MouseButton button, bool pressed) {
    // Updated first, so a press carries its button among the held ones and a release no longer
    // does.
    buttons_.setFlag(button, pressed);
    sendMouse(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
}

void LayerShellPanel::pointerScrolled(QPoint angleDelta) {
    const QPointF global = window_->mapToGlobal(pointerAt_);
    QWheelEvent event(pointerAt_, global, QPoint(), angleDelta, buttons_, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_.get(), &event);
}

} // namespace orlet
