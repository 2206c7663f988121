/*
 * Keeps the notch's own Wayland client connection alive and routes its events. open connects and
 * builds the object, whose constructor hooks the registry and the display socket, then runs two
 * roundtrips so globals are bound and outputs and seat have described themselves, then loads a
 * cursor. Registry events bind the compositor, shm, layer shell, the first seat and every output;
 * each output's events fill its Output record. Pointer events go through a static listener table
 * to the PointerClient registered for the surface last entered. Events are read in readEvents,
 * requests flushed before the loop blocks, and the first protocol error marks the connection dead
 * and emits lost.
 */
#include "Wayland/WaylandConnection.h"

#include "Platform/Log.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSize>
#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

namespace orlet {

// Odd transforms swap width and height, then both are divided by the scale; a 3840x2160 mode with
// transform 1 and scale 2 gives 1080x1920.
QSize WaylandConnection::Output::logicalSize() const {
    // Transforms 1, 3, 5 and 7 turn the picture a quarter.
    const bool turned = (transform & 1) != 0;
    const int width = turned ? modeHeight : modeWidth;
    const int height = turned ? modeWidth : modeHeight;
    // Keeps a zero or negative scale from dividing by zero.
    const int by = std::max(scale, 1);
    return {width / by, height / by};
}

// C callback tables for libwayland; user data is the connection, or an Output for output events.
// The lambdas capture nothing so they convert to the plain function pointers the listener structs
// hold, listed in the protocol's event order.
struct WaylandListeners {
    static WaylandConnection* of(void* data) { return static_cast<WaylandConnection*>(data); }
    static WaylandConnection::Output* output(void* data) {
        return static_cast<WaylandConnection::Output*>(data);
    }

    static constexpr wl_registry_listener registry{
        [](void* data, wl_registry*, std::uint32_t name, const char* interface,
           std::uint32_t version) { of(data)->globalAdded(name, interface, version); },
        [](void* data, wl_registry*, std::uint32_t name) { of(data)->globalRemoved(name); },
    };

    // Geometry, mode, done, scale, name and description, in that order; physical size, subpixel
    // and description are ignored.
    static constexpr wl_output_listener outputEvents{
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char* make, const char* model, std::int32_t transform) {
            auto* o = output(data);
            o->x = x;
            o->y = y;
            o->transform = transform;
            o->model = QString::fromUtf8(make) + QLatin1Char(' ') + QString::fromUtf8(model);
        },
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            // Only the current mode sets the size; other advertised modes are skipped.
            if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
                output(data)->modeWidth = width;
                output(data)->modeHeight = height;
            }
        },
        [](void* data, wl_output*) {
            // Every done, not just the first, emits outputsChanged, so later changes to scale,
            // mode or transform are announced too.
            auto* o = output(data);
            o->described = true;
            emit o->connection->outputsChanged();
        },
        [](void* data, wl_output*, std::int32_t factor) { output(data)->scale = factor; },
        [](void* data, wl_output*, const char* name) {
            output(data)->name = QString::fromUtf8(name);
        },
        [](void*, wl_output*, const char*) {},
    };

    static constexpr wl_seat_listener seat{
        [](void* data, wl_seat*, std::uint32_t capabilities) {
            of(data)->seatCapabilities(capabilities);
        },
        [](void*, wl_seat*, const char*) {},
    };

    // wl_fixed_t is a fixed-point value; listeners turn it into doubles for Qt.
    static QPointF at(wl_fixed_t x, wl_fixed_t y) {
        return {wl_fixed_to_double(x), wl_fixed_to_double(y)};
    }

    // Enter, leave, motion, button and axis are handled; the four later events are accepted and
    // ignored.
    static constexpr wl_pointer_listener pointer{
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
            WaylandConnection* c = of(data);
            // Motion, button and axis events carry no surface, so the entered surface is
            // remembered here for them.
            c->pointerSurface_ = surface;
            c->enterSerial_ = serial;
            // A cursor can only be set with the serial of the current enter, so it is set again on
            // each enter.
            if (c->cursorSurface_ != nullptr && c->cursor_ != nullptr) {
                const wl_cursor_image* image = c->cursor_->images[0];
                wl_pointer_set_cursor(pointer, serial, c->cursorSurface_,
                                      static_cast<std::int32_t>(image->hotspot_x),
                                      static_cast<std::int32_t>(image->hotspot_y));
            }
            if (auto* client = c->clientOf(surface)) {
                client->pointerEntered(at(x, y));
            }
        },
        [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
            WaylandConnection* c = of(data);
            // A leave for some other surface must not clear the one now under the pointer.
            if (c->pointerSurface_ == surface) {
                c->pointerSurface_ = nullptr;
            }
            if (auto* client = c->clientOf(surface)) {
                client->pointerLeft();
            }
        },
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            WaylandConnection* c = of(data);
            if (auto* client = c->clientOf(c->pointerSurface_)) {
                client->pointerMoved(at(x, y));
            }
        },
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
           std::uint32_t state) {
            WaylandConnection* c = of(data);
            auto* client = c->clientOf(c->pointerSurface_);
            if (client == nullptr) {
                return;
            }
            Qt::MouseButton qt = Qt::NoButton;
            // Only left, right and middle map to Qt; any other button is dropped without telling
            // the client.
            switch (button) {
            case BTN_LEFT:
                qt = Qt::LeftButton;
                break;
            case BTN_RIGHT:
                qt = Qt::RightButton;
                break;
            case BTN_MIDDLE:
                qt = Qt::MiddleButton;
                break;
            default:
                return;
            }
            client->pointerButton(qt, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
            WaylandConnection* c = of(data);
            auto* client = c->clientOf(c->pointerSurface_);
            if (client == nullptr) {
                return;
            }
            // A wheel notch is about 10 surface units here and 120 eighths of a degree in Qt;
            // Wayland's positive is down or right, Qt's is up or left.
            const int delta = static_cast<int>(-wl_fixed_to_double(value) * 12);
            client->pointerScrolled(axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? QPoint(0, delta)
                                                                            : QPoint(delta, 0));
        },
        [](void*, wl_pointer*) {},
        [](void*, wl_pointer*, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    };
};

std::unique_ptr<WaylandConnection> WaylandConnection::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    // The constructor adds the registry listener, so the roundtrips below reach globalAdded.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // Globals first, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        qCWarning(logApp()) << "The Wayland compositor stopped answering at the start";
        return nullptr;
    }
    // The cursor needs shm and the compositor, known only after the roundtrips.
    connection->setUpCursor();
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &WaylandListeners::registry, this);
    // Parented to this, so Qt deletes the notifier with the connection.
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    // Requests wait in libwayland's buffer until the loop is about to sleep.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Queued requests are sent just before the event loop sleeps, not one by one.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &WaylandConnection::flush);
    }
}

// Proxies go before the registry, pending requests are flushed, then the display is disconnected;
// registered pointer clients are not owned and not touched.
WaylandConnection::~WaylandConnection() {
    if (cursorSurface_ != nullptr) {
        wl_surface_destroy(cursorSurface_);
    }
    if (cursorTheme_ != nullptr) {
        wl_cursor_theme_destroy(cursorTheme_);
    }
    for (const auto& output : outputs_) {
        wl_output_destroy(output->output);
    }
    if (pointer_ != nullptr) {
        wl_pointer_destroy(pointer_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (layerShell_ != nullptr) {
        zwlr_layer_shell_v1_destroy(layerShell_);
    }
    if (shm_ != nullptr) {
        wl_shm_destroy(shm_);
    }
    if (compositor_ != nullptr) {
        wl_compositor_destroy(compositor_);
    }
    wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandConnection::globalAdded(std::uint32_t name, const char* interface,
                                    std::uint32_t version) {
    // Binds at the lower of the compositor's version and the highest this code handles.
    const auto bind = [&](const wl_interface* type, std::uint32_t highest) {
        return wl_registry_bind(registry_, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat_ == nullptr) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat_, &WaylandListeners::seat, this);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->global = name;
        // A made-up name from the global number, replaced if the compositor sends a name event.
        output->name = QStringLiteral("output-%1").arg(name);
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        output->connection = this;
        // The listener keeps a raw Output pointer; the unique_ptr keeps that address fixed as the
        // vector grows.
        wl_output_add_listener(output->output, &WaylandListeners::outputEvents, output.get());
        // Told as changed once its description is done.
        outputs_.push_back(std::move(output));
    }
}

// Only outputs are tracked for removal; other removed globals are ignored.
void WaylandConnection::globalRemoved(std::uint32_t name) {
    const auto found = std::find_if(outputs_.begin(), outputs_.end(),
                                    [name](const auto& output) { return output->global == name; });
    if (found == outputs_.end()) {
        return;
    }
    // The proxy is destroyed before the Output its listener points to is freed.
    wl_output_destroy((*found)->output);
    outputs_.erase(found);
    emit outputsChanged();
}

void WaylandConnection::seatCapabilities(std::uint32_t capabilities) {
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasPointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &WaylandListeners::pointer, this);
    } else if (!hasPointer && pointer_ != nullptr) {
        // The client hears the pointer leave before the pointer object is released, so it drops
        // any hover state.
        if (auto* client = clientOf(pointerSurface_)) {
            client->pointerLeft();
        }
        pointerSurface_ = nullptr;
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
    }
}

void WaylandConnection::setUpCursor() {
    if (shm_ == nullptr || compositor_ == nullptr) {
        return;
    }
    // XCURSOR_THEME picks the theme (empty means the default); XCURSOR_SIZE is used only when it
    // is a positive integer, otherwise 24.
    const QByteArray theme = qgetenv("XCURSOR_THEME");
    bool sized = false;
    int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &sized);
    cursorTheme_ = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(),
                                        sized && size > 0 ? size : 24, shm_);
    if (cursorTheme_ == nullptr) {
        return;
    }
    // Tries "default" first, then "left_ptr".
    for (const char* name : {"default", "left_ptr"}) {
        cursor_ = wl_cursor_theme_get_cursor(cursorTheme_, name);
        if (cursor_ != nullptr) {
            break;
        }
    }
    // Clearing cursor_ makes the enter handler skip setting a cursor.
    if (cursor_ == nullptr || cursor_->image_count == 0) {
        cursor_ = nullptr;
        return;
    }
    // One surface is committed with the first image and reused on every enter.
    cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_cursor_image* image = cursor_->images[0];
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursorSurface_);
}

// Unregistering also forgets the surface if the pointer is on it, so later motion cannot reach the
// removed client.
void WaylandConnection::setPointerClient(wl_surface* surface, PointerClient* client) {
    if (client == nullptr) {
        pointerClients_.erase(surface);
        if (pointerSurface_ == surface) {
            pointerSurface_ = nullptr;
        }
        return;
    }
    pointerClients_[surface] = client;
}

// A null surface, as after a leave or before any enter, has no client.
WaylandConnection::PointerClient* WaylandConnection::clientOf(wl_surface* surface) const {
    if (surface == nullptr) {
        return nullptr;
    }
    const auto found = pointerClients_.find(surface);
    return found != pointerClients_.end() ? found->second : nullptr;
}

void WaylandConnection::readEvents() {
    if (!alive_) {
        return;
    }
    // prepare_read fails while events are already queued, so those are dispatched until it
    // succeeds; only then may the socket be read.
    while (wl_display_prepare_read(display_) != 0) {
        wl_display_dispatch_pending(display_);
    }
    if (wl_display_read_events(display_) < 0) {
        checkError();
        return;
    }
    wl_display_dispatch_pending(display_);
    checkError();
}

// Dispatches events already queued, then sends requests; EAGAIN means the socket is full, and what
// is left goes out on a later flush.
void WaylandConnection::flush() {
    if (!alive_) {
        return;
    }
    wl_display_dispatch_pending(display_);
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        checkError();
    }
}

// Acts only on the first error: the notifier is disabled so a dead socket stops firing, and lost
// is emitted once.
void WaylandConnection::checkError() {
    if (!alive_ || wl_display_get_error(display_) == 0) {
        return;
    }
    alive_ = false;
    notifier_->setEnabled(false);
    qCWarning(logApp()) << "The connection to the Wayland compositor broke: Orlet ends";
    emit lost();
}

} // namespace orlet
