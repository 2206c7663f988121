#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A drawn item that repaints on every frame of Qt's animation time while it animates and is
// shown in a window, and not at all otherwise: a hidden one leaves the scene still. Time
// starts at 0 whenever the animation starts (again), as a freshly added animation would.
class AnimatedPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    // clang-format off
    Q_PROPERTY(bool animating READ isAnimating WRITE setAnimating NOTIFY animatingChanged) ///< false unless set
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged) ///< animating and shown in a window
    // clang-format on

public:
    explicit AnimatedPaintedItem(QQuickItem* parent = nullptr);
    ~AnimatedPaintedItem() override;

    bool isAnimating() const { return animating_; }
    void setAnimating(bool animating);
    bool isRunning() const;

    // Seconds of animation time since the animation started; 0 while it does not run.
    double elapsed() const { return elapsed_; }

signals:
    void animatingChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    class Frames;

    // `shownIn`: the window it is in now, told apart while it changes.
    void updateRunning(const QQuickWindow* shownIn);
    void frame(int milliseconds);

    bool animating_ = false;
    double elapsed_ = 0;
    Frames* frames_; // a child
};

} // namespace orlet
