/*
 * Draws a Countdown's text and keeps the countdown ticking only while this item is visible in a
 * window. setCountdown and itemChange both end in updateWatch, which uses watching_ to pair every
 * acquire with exactly one release. The countdown's textChanged reaches textUpdated, which sets
 * the implicit width to the text's tabular width and repaints.
 */
#include "Style/views/CountdownLayerView.h"

#include "Style/StatColor.h"
#include "Style/views/Fonts.h"
#include "Style/views/TabularDigits.h"

#include <QPainter>
#include <cmath>

namespace orlet {

CountdownLayerView::CountdownLayerView(QQuickItem* parent)
    : QQuickPaintedItem(parent), color_(StatColor::warn()) {
    setImplicitHeight(lineHeight);
}

CountdownLayerView::~CountdownLayerView() {
    // Releases only a watch acquired earlier; the QPointer is null when the countdown was
    // destroyed first.
    if (watching_ && countdown_) {
        countdown_->release();
    }
}

void CountdownLayerView::setCountdown(Countdown* countdown) {
    if (countdown == countdown_) {
        return;
    }
    if (countdown_) {
        if (watching_) {
            // The old countdown is released before the switch so its watcher count stays right;
            // updateWatch then acquires the new one when shown.
            countdown_->release();
            watching_ = false;
        }
        disconnect(countdown_, nullptr, this, nullptr);
    }
    countdown_ = countdown;
    if (countdown_) {
        connect(countdown_, &Countdown::textChanged, this, &CountdownLayerView::textUpdated);
    }
    updateWatch(window());
    textUpdated();
    emit countdownChanged();
}

void CountdownLayerView::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
        emit colorChanged();
    }
}

void CountdownLayerView::setSize(qreal size) {
    if (size != size_) {
        size_ = size;
        // The line box scales with the size: 24 points gives 15 × 24 / 12 = 30 high.
        setImplicitHeight(lineHeight * size_ / points);
        textUpdated();
        emit sizeChanged();
    }
}

QString CountdownLayerView::text() const {
    return countdown_ ? countdown_->text() : QString();
}

void CountdownLayerView::paint(QPainter* painter) {
    painter->setFont(Fonts::system(size_, QFont::DemiBold));
    painter->setPen(color_);
    const qreal lineBox = lineHeight * size_ / points;
    // Centres the line box vertically: with height 20 and a 15-high box it starts at y = 2.5.
    const QRectF line(0, (height() - lineBox) / 2, width(), lineBox);
    TabularDigits::draw(*painter, line, Qt::AlignRight, text());
}

void CountdownLayerView::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged) {
        updateWatch(window());
    } else if (change == ItemSceneChange) {
        updateWatch(data.window);
    }
}

// Shown in a window: the countdown ticks for this view; hidden or removed, it stops.
void CountdownLayerView::updateWatch(const QQuickWindow* shownIn) {
    const bool watch = countdown_ && isVisible() && shownIn != nullptr;
    if (watch == watching_) {
        return;
    }
    watching_ = watch;
    // watching_ is cleared even when the countdown is gone, so nothing is released on a destroyed
    // object.
    if (!countdown_) {
        return; // it went first
    }
    if (watch) {
        countdown_->acquire();
    } else {
        countdown_->release();
    }
}

void CountdownLayerView::textUpdated() {
    const QFontMetricsF metrics(Fonts::system(size_, QFont::DemiBold));
    setImplicitWidth(std::ceil(TabularDigits::width(text(), metrics)));
    update();
    emit textChanged();
}

} // namespace orlet
