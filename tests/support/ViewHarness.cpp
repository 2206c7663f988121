#include "ViewHarness.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace orlet::test {

ManualAnimationDriver& ManualAnimationDriver::shared() {
    // Owned by the application object, which outlives every animation.
    static ManualAnimationDriver* driver = [] {
        auto* created = new ManualAnimationDriver(QCoreApplication::instance());
        created->install();
        // Qt's animation clock falls back to wall time whenever nothing animates, and then a
        // new animation's first step spans all the steps taken meanwhile. One animation that
        // never ends keeps the clock on the driver, so every animation sees the steps as taken.
        auto* keepAlive = new QVariantAnimation(created);
        keepAlive->setStartValue(0.0);
        keepAlive->setEndValue(1.0);
        keepAlive->setDuration(1000);
        keepAlive->setLoopCount(-1);
        keepAlive->start();
        return created;
    }();
    return *driver;
}

ViewHarness::ViewHarness() {
    ManualAnimationDriver::shared();
    window_ = std::make_unique<QQuickWindow>();
    window_->setColor(Qt::black);
}

ViewHarness::~ViewHarness() {
    delete root_;
    // The scene graph lets go of a deleted image's texture at its next frame; the software
    // renderer drops any still waiting when its window goes, so one more frame is drawn first.
    if (window_->isExposed()) {
        window_->grabWindow();
    }
    window_.reset();
}

QQuickItem* ViewHarness::load(const QString& module, const QString& type,
                              const QVariantMap& properties, QSizeF size) {
    delete root_;
    root_ = nullptr;
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(),
                      QUrl(QStringLiteral("qrc:/harness/%1.qml").arg(type)));
    if (component.isError()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties, engine_.rootContext());
    root_ = qobject_cast<QQuickItem*>(object);
    if (root_ == nullptr) {
        ADD_FAILURE() << "no item: " << component.errorString().toStdString();
        delete object;
        return nullptr;
    }
    window_->resize(size.toSize());
    root_->setSize(size);
    root_->setParentItem(window_->contentItem());
    window_->show();
    settle();
    return root_;
}

void ViewHarness::settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void ViewHarness::advance(std::chrono::milliseconds step) {
    // Animations see 16 ms frames, as on a display.
    for (qint64 left = step.count(); left > 0; left -= 16) {
        ManualAnimationDriver::shared().step(std::min<qint64>(left, 16));
        settle();
    }
}

QImage ViewHarness::grab() {
    settle();
    return window_->grabWindow();
}

void ViewHarness::setBackground(const QColor& color) {
    window_->setColor(color);
}

QQuickItem* ViewHarness::itemNamed(const QString& name) const {
    std::vector<QQuickItem*> pending{root_};
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        if (item == nullptr) {
            continue;
        }
        if (item->objectName() == name) {
            return item;
        }
        const QList<QQuickItem*> children = item->childItems();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

void ViewHarness::click(const QQuickItem* item, Qt::MouseButton button) {
    if (item == nullptr) {
        ADD_FAILURE() << "nothing to click";
        return;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_.get(), button, {}, centre.toPoint());
    settle();
}

bool isShown(const QQuickItem* item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() == 0) {
            return false;
        }
    }
    return true;
}

namespace {

void collect(QQuickItem* item, std::vector<QQuickItem*>& out) {
    out.push_back(item);
    for (QQuickItem* child : item->childItems()) {
        collect(child, out);
    }
}

// The shown items of the tree under `root`, in tree order.
std::vector<QQuickItem*> shownItems(QQuickItem* root) {
    std::vector<QQuickItem*> all;
    if (root != nullptr) {
        collect(root, all);
    }
    std::erase_if(all, [](const QQuickItem* item) { return !isShown(item); });
    return all;
}

} // namespace

std::vector<QQuickItem*> ViewHarness::itemsWithText(const QString& text) const {
    std::vector<QQuickItem*> found = shownItems(root_);
    std::erase_if(found, [&text](const QQuickItem* item) {
        const QVariant value = item->property("text");
        return !value.isValid() || value.toString() != text;
    });
    return found;
}

QQuickItem* ViewHarness::itemWithText(const QString& text) const {
    const std::vector<QQuickItem*> found = itemsWithText(text);
    return found.empty() ? nullptr : found.front();
}

QQuickItem* ViewHarness::symbol(const QString& name) const {
    for (QQuickItem* item : shownItems(root_)) {
        if (item->property("name").toString() == name) {
            return item;
        }
    }
    return nullptr;
}

QStringList ViewHarness::visibleTexts() const {
    QStringList texts;
    for (QQuickItem* item : shownItems(root_)) {
        // Text items only: symbols draw their glyph through `text` too, and say so by `name`.
        if (item->inherits("QQuickText") && !item->property("name").isValid()) {
            texts.append(item->property("text").toString());
        }
    }
    return texts;
}

std::vector<QQuickItem*> ViewHarness::itemsOutside() const {
    std::vector<QQuickItem*> outside;
    if (root_ == nullptr) {
        return outside;
    }
    const QRectF bounds(0, 0, root_->width(), root_->height());
    for (QQuickItem* item : shownItems(root_)) {
        const QRectF rect = rectOf(item);
        // Half a point of slack for rounding.
        if (!rect.isEmpty() && !bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect)) {
            outside.push_back(item);
        }
    }
    return outside;
}

QRectF ViewHarness::rectOf(const QQuickItem* item) const {
    return item->mapRectToItem(root_, QRectF(0, 0, item->width(), item->height()));
}

} // namespace orlet::test
