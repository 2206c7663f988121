#include "Style/views/AnimatedPaintedItem.h"

#include <QAbstractAnimation>

namespace orlet {

// An animation without end whose every step is a frame of the item.
class AnimatedPaintedItem::Frames : public QAbstractAnimation {
public:
    explicit Frames(AnimatedPaintedItem* item) : QAbstractAnimation(item), item_(item) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int milliseconds) override { item_->frame(milliseconds); }

private:
    AnimatedPaintedItem* item_;
};

AnimatedPaintedItem::AnimatedPaintedItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), frames_(new Frames(this)) {}

AnimatedPaintedItem::~AnimatedPaintedItem() {
    frames_->stop();
}

void AnimatedPaintedItem::setAnimating(bool animating) {
    if (animating != animating_) {
        animating_ = animating;
        updateRunning(window());
        emit animatingChanged();
    }
}

bool AnimatedPaintedItem::isRunning() const {
    return frames_->state() == QAbstractAnimation::Running;
}

void AnimatedPaintedItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged) {
        updateRunning(window());
    } else if (change == ItemSceneChange) {
        updateRunning(data.window);
    }
}

void AnimatedPaintedItem::updateRunning(const QQuickWindow* shownIn) {
    const bool run = animating_ && isVisible() && shownIn != nullptr;
    if (run == isRunning()) {
        return;
    }
    if (run) {
        frames_->start();
    } else {
        frames_->stop();
    }
    elapsed_ = 0;
    update();
    emit runningChanged();
}

void AnimatedPaintedItem::frame(int milliseconds) {
    elapsed_ = milliseconds / 1000.0;
    update();
}

} // namespace orlet
