#pragma once

#include "Style/views/ViewEngine.h"

#include <QAnimationDriver>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <vector>

namespace orlet::test {

// Animation time that moves only when told. Qt drives every animation of the process from one
// driver: tests share this one, installed on first use.
class ManualAnimationDriver : public QAnimationDriver {
public:
    static ManualAnimationDriver& shared();
    using QAnimationDriver::QAnimationDriver;
    // One frame of `ms` milliseconds.
    void step(qint64 ms) {
        elapsed_ += ms;
        advance();
    }
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

// A view loaded from its QML module into an offscreen window on the software renderer, with
// animation time in the test's hands: the frame at time t is the same on every run.
class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    ViewEngine& engine() { return engine_; }

    // Creates `type` from `module` ("Orlet.Weather", "WeatherView") with its required
    // properties, sized and shown on a black window. Fails the test (and returns nullptr) on a
    // QML error.
    QQuickItem* load(const QString& module, const QString& type, const QVariantMap& properties,
                     QSizeF size);
    QQuickItem* root() const { return root_; }

    // Moves animation time on and lets bindings, loaders and the scene graph settle.
    void advance(std::chrono::milliseconds step);
    // Settles pending events without moving animation time.
    void settle();
    QImage grab();
    // The window's colour behind the view: black, as on the notch, unless told.
    void setBackground(const QColor& color);
    // A click at the item's centre, through the window as a pointer would.
    void click(const QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);

    // The visible items whose "text" property equals `text` (ancestors' visibility included).
    std::vector<QQuickItem*> itemsWithText(const QString& text) const;
    QQuickItem* itemWithText(const QString& text) const;
    // The first visible symbol drawing `name`.
    QQuickItem* symbol(const QString& name) const;
    // Every visible item's text, in tree order.
    QStringList visibleTexts() const;
    // Shown items that reach beyond the view's own bounds.
    std::vector<QQuickItem*> itemsOutside() const;
    // The first item under the root (the root included) with that object name, delegates too.
    QQuickItem* itemNamed(const QString& name) const;
    // The item's rectangle in the root's coordinates.
    QRectF rectOf(const QQuickItem* item) const;

private:
    ViewEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    QQuickItem* root_ = nullptr;
};

// True when the item and all its ancestors are visible.
bool isShown(const QQuickItem* item);

} // namespace orlet::test
