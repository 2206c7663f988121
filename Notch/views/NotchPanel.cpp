#include "Notch/views/NotchPanel.h"

#include "Notch/NotchGeometry.h"
#include "Notch/NotchViewModel.h"
#include "Notch/NotchWindowFrame.h"
#include "Notch/ScreenCoordinates.h"
#include "Notch/X11Display.h"
#include "Notch/views/NotchBackground.h"
#include "Notch/views/NotchContent.h"
#include "Notch/views/NotchViewSetup.h"
#include "Platform/Log.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>
#include <cmath>

namespace orlet {
namespace {

QRect devicePixels(const QRectF& rect, qreal ratio) {
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
        .toAlignedRect();
}

} // namespace

NotchPanel::NotchPanel(NotchViewModel& model, X11Display* x11, QQmlEngine& engine,
                       NotchContent* content)
    : QQuickView(&engine, nullptr), model_(model), x11_(x11),
      content_(content != nullptr ? content : new NotchContent({}, this)) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
             Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
             Qt::NoDropShadowWindowHint);
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Orlet"));
    setInitialProperties(NotchViewSetup::properties(model_, *content_, *this));
    setSource(NotchViewSetup::source());
    if (status() == QQuickView::Error) {
        for (const QQmlError& error : errors()) {
            qCCritical(logApp()) << "Notch view:" << error.toString();
        }
    }
    resize(static_cast<int>(NotchGeometry::panelWidth),
           static_cast<int>(NotchGeometry::panelHeight));
    if (QQuickItem* root = rootObject()) {
        body_ = root->findChild<QQuickItem*>(QStringLiteral("body"));
    }
    window_ = NotchWindowFrame::panel();
    if (body_) {
        // The body springs past its target and back: the shape follows what is drawn.
        for (auto change : {&QQuickItem::widthChanged, &QQuickItem::heightChanged}) {
            connect(body_, change, this, &NotchPanel::applyWindowRect);
            connect(body_, change, this, &NotchPanel::applyBoundingShape);
        }
    }

    if (x11_ != nullptr) {
        compositor_ = x11_->compositorRunning();
        if (!compositor_) {
            qCInfo(logApp()) << "No compositing manager: the notch window is cut to the body";
        }
        // Compositors come and go (a desktop restart, a game turning it off).
        connect(x11_, &X11Display::compositorChanged, this, [this](bool running) {
            qCInfo(logApp()) << (running ? "A compositing manager started: the notch window "
                                           "takes its full size"
                                         : "The compositing manager stopped: the notch window "
                                           "is cut to the body");
            setCompositorRunning(running);
        });
    }
    connect(&model_, &NotchViewModel::shapeChanged, this, [this] {
        applyWindowRect();
        applyBoundingShape();
        applyInputRegion();
    });
    create();
    if (x11_ != nullptr && x11_->isXWayland()) {
        qCInfo(logApp()) << "Xwayland: the notch window is only as large as the notch it shows";
        setFollowsBody(true);
    }
    applyInputRegion();
    applyBoundingShape();
}

NotchPanel::~NotchPanel() = default;

void NotchPanel::setFrame(const Rect& frame) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRectF qt =
        ScreenCoordinates(primary != nullptr ? primary->geometry() : QRect()).toQt(frame);
    frame_ = qt.toRect();
    setGeometry(NotchWindowFrame::onScreen(frame_, window_));
    // The hit area is kept in window coordinates: it moves with the window.
    applyInputRegion();
}

void NotchPanel::setFollowsBody(bool follows) {
    if (follows == followsBody_) {
        return;
    }
    followsBody_ = follows;
    QQuickItem* root = rootObject();
    if (follows) {
        // The scene keeps the panel's size; the smaller window shows the part around the body.
        // Sized before the mode changes: in this mode a change of the root's size, even one
        // queued from before, would size the window back to the whole panel.
        if (root != nullptr) {
            root->setSize(QSizeF(NotchWindowFrame::panel().size()));
        }
        setResizeMode(QQuickView::SizeViewToRootObject);
        applyWindowRect();
    } else {
        window_ = NotchWindowFrame::panel();
        contentItem()->setPosition({0, 0});
        setGeometry(NotchWindowFrame::onScreen(frame_, window_));
        setResizeMode(QQuickView::SizeRootObjectToView);
    }
    applyInputRegion();
    applyBoundingShape();
}

void NotchPanel::applyWindowRect() {
    if (!followsBody_) {
        return;
    }
    // mutter takes a window's input shape with its next frame and forgets it with the one
    // after, so the whole window takes clicks. The closed notch casts no shadow: its window is
    // the body alone. The open one keeps its shadow, and the pointer leaving it closes it.
    const int shadow =
        model_.usesOpenShape() ? static_cast<int>(std::ceil(NotchBackground::padding())) : 0;
    const QRect drawn = drawnBodyRect();
    const QRect target = targetBodyRect();
    // While the body moves the window only grows, so a spring's overshoot is never cut; at
    // rest it fits the body again.
    const QRect next = drawn == target
                           ? NotchWindowFrame::covering(target, target, shadow)
                           : NotchWindowFrame::covering(drawn, target, shadow).united(window_);
    if (next == window_ && geometry() == NotchWindowFrame::onScreen(frame_, window_)) {
        return;
    }
    window_ = next;
    // The scene moves the other way, so the body stays put on screen. The root item keeps its
    // size and place: the view would size itself to the root again on any change of it.
    contentItem()->setPosition(-QPointF(window_.topLeft()));
    setGeometry(NotchWindowFrame::onScreen(frame_, window_));
    // The new size reaches the server before the input shape made for it: a compositor cuts a
    // shape to the window's size as it knows it.
    if (x11_ != nullptr) {
        X11Display::flushQt();
    }
    applyInputRegion();
}

QRect NotchPanel::bodyRect(Size body, bool openShape) {
    const double ears = openShape ? 16 : 6;
    const double width = std::ceil(body.width + 2 * ears);
    const double height = std::ceil(body.height);
    return QRect(static_cast<int>(std::floor((NotchGeometry::panelWidth - width) / 2)), 0,
                 static_cast<int>(width), static_cast<int>(height));
}

QRect NotchPanel::targetBodyRect() const {
    return bodyRect(model_.bodySize(), model_.usesOpenShape());
}

QRect NotchPanel::drawnBodyRect() const {
    if (!body_) {
        return targetBodyRect();
    }
    return bodyRect({body_->width(), body_->height()}, model_.usesOpenShape());
}

void NotchPanel::setCompositorRunning(bool running) {
    compositor_ = running;
    if (running) {
        setMask(QRegion());
        if (x11_ != nullptr) {
            X11Display::flushQt();
        }
    }
    applyBoundingShape();
}

void NotchPanel::setIgnoresMouseEvents(bool ignores) {
    if (ignores == ignoresMouseEvents_) {
        return;
    }
    ignoresMouseEvents_ = ignores;
    applyInputRegion();
}

void NotchPanel::applyInputRegion() {
    if (x11_ == nullptr) {
        return;
    }
    std::vector<QRect> rects;
    // Under Xwayland the pointer is seen only over X windows: the body always takes the
    // pointer, or hovering it would never be noticed.
    if (!ignoresMouseEvents_ || followsBody_) {
        // Only the body takes clicks: beside it they still reach the windows below.
        rects.push_back(devicePixels(QRectF(targetBodyRect().translated(-window_.topLeft())),
                                     devicePixelRatio()));
    }
    x11_->setInputRegion(winId(), rects);
}

void NotchPanel::applyBoundingShape() {
    if (compositor_) {
        return;
    }
    // Without a compositor clear pixels show black: cut the window to the body as drawn.
    const QRegion region(drawnBodyRect().translated(-window_.topLeft()));
    if (region == mask()) {
        return;
    }
    setMask(region);
    if (x11_ != nullptr) {
        X11Display::flushQt();
    }
}

void NotchPanel::orderFront() {
    show();
    raise();
}

void NotchPanel::orderOut() {
    hide();
    close();
}

} // namespace orlet
