/*
 * Drives a painted item from Qt's animation clock. An endless QAbstractAnimation feeds the
 * milliseconds between frames to advanceBy, which sums them, turns the sum into a frame number at
 * 30 per second and repaints through advanced only when that number changes. updateRunning starts
 * or stops it whenever animating, visibility or the window changes, resetting the time when
 * resume_ says so.
 */
#include "Style/views/AnimatedPaintedItem.h"

#include <QAbstractAnimation>
#include <algorithm>

namespace orlet {

// An animation without end that hands the item the time between Qt's frames. It runs on the
// same driver as every other animation, so a test's manual driver moves it too.
class AnimatedPaintedItem::Frames : public QAbstractAnimation {
public:
    explicit Frames(AnimatedPaintedItem& item) : item_(item) {}
    int duration() const override { return -1; }

    void begin() {
        // start() counts from 0 again, so a stale last_ would clamp every step to 0 until the new
        // time caught up.
        last_ = 0;
        start();
    }

protected:
    void updateCurrentTime(int milliseconds) override {
        // A gap of 450 − 100 = 350 ms becomes a step of 100; a negative difference becomes 0.
        item_.advanceBy(std::clamp(milliseconds - last_, 0, longestStepMs));
        last_ = milliseconds;
    }

private:
    AnimatedPaintedItem& item_;
    int last_ = 0;
};

AnimatedPaintedItem::AnimatedPaintedItem(QQuickItem* parent, Resume resume)
    : QQuickPaintedItem(parent), resume_(resume), frames_(std::make_unique<Frames>(*this)) {}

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
        frames_->begin();
    } else {
        frames_->stop();
    }
    if (resume_ == Resume::FromStart) {
        shownMs_ = 0;
        frame_ = 0;
    }
    emit runningChanged();
    // A still picture may differ from a moving one.
    advanced(true);
}

void AnimatedPaintedItem::advanceBy(int milliseconds) {
    shownMs_ += milliseconds;
    // 100 ms shown gives frame 3 (100 × 30 / 1000), and 120 ms is still frame 3, so no repaint.
    const qint64 frame = shownMs_ * framesPerSecond / 1000;
    const bool newFrame = frame != frame_;
    frame_ = frame;
    advanced(newFrame);
}

void AnimatedPaintedItem::advanced(bool newFrame) {
    if (newFrame) {
        update();
    }
}

} // namespace orlet
