#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace orlet {

// A drawn item moved by Qt's animation time while it animates and is shown in a window, and
// not at all otherwise: a hidden one leaves the scene still. It moves in whole thirtieths of a
// second, half the display's rate, so the software renderer draws nothing on the frames
// between; a subclass whose picture stands still for a while skips those repaints too.
class AnimatedPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    // clang-format off
    Q_PROPERTY(bool animating READ isAnimating WRITE setAnimating NOTIFY animatingChanged) ///< false unless set
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged) ///< animating and shown in a window
    // clang-format on

public:
    static constexpr int framesPerSecond = 30;
    // A frame moves the time on by at most this: after a restart Qt may hand one frame all the
    // time the item spent hidden, and nothing should leap.
    static constexpr int longestStepMs = 100;

    // Where the time goes on when the item runs again.
    enum class Resume {
        FromStart,      ///< 0, as a freshly added animation would
        WhereItStopped, ///< the time shown so far
    };

    explicit AnimatedPaintedItem(QQuickItem* parent = nullptr, Resume resume = Resume::FromStart);
    ~AnimatedPaintedItem() override;

    bool isAnimating() const { return animating_; }
    void setAnimating(bool animating);
    bool isRunning() const;

    // Milliseconds of animation time shown so far, as Qt's frames came.
    double shownMs() const { return static_cast<double>(shownMs_); }
    // The same in seconds, at the last whole frame: what is drawn.
    double elapsed() const { return static_cast<double>(frame_) / framesPerSecond; }

signals:
    void animatingChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    // Called when Qt's animation time moved; repaints when the frame changed. A subclass that
    // knows its picture stays the same for this frame leaves out the update.
    virtual void advanced(bool newFrame);

private:
    class Frames;

    // `shownIn`: the window it is in now, told apart while it changes.
    void updateRunning(const QQuickWindow* shownIn);
    void advanceBy(int milliseconds);

    const Resume resume_;
    bool animating_ = false;
    qint64 shownMs_ = 0;
    qint64 frame_ = 0;
    std::unique_ptr<Frames> frames_;
};

} // namespace orlet
