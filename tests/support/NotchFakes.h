#pragma once

#include "Notch/NotchSurface.h"
#include "Notch/PointerSource.h"
#include "Notch/ScreenSource.h"

#include <vector>

namespace orlet::test {

// A display at `frame` (bottom-left coordinates), a panel `bar` points high along its top as the
// desktop reserves it; `topInset` is the height of a camera housing.
inline DisplayInfo fakeDisplay(std::uint32_t id, Rect frame, bool main, double topInset = 0,
                               double bar = 24) {
    DisplayInfo info;
    info.id = id;
    info.measurements.frame = frame;
    info.measurements.visibleFrame = {frame.x, frame.y, frame.width, frame.height - bar};
    info.measurements.topInset = topInset;
    info.isMain = main;
    return info;
}

// Displays the test lists; change() announces a new set as the desktop would.
class FakeScreens : public ScreenSource {
public:
    std::vector<DisplayInfo> displays() const override { return list; }
    void change(std::vector<DisplayInfo> next) {
        list = std::move(next);
        if (onChange) {
            onChange();
        }
    }
    std::vector<DisplayInfo> list;
};

// A pointer the test moves.
class FakePointer : public PointerSource {
public:
    Point position() const override { return at; }
    bool start() override { return started = true; }
    void stop() override { started = false; }
    bool seesLeaving() const override { return leaving; }
    std::optional<Point> seenPosition() const override {
        return overOtherWindow ? std::nullopt : std::optional<Point>(at);
    }
    void moveTo(Point point) {
        at = point;
        if (onMove) {
            onMove();
        }
    }
    Point at{0, 0};
    bool started = false;
    bool leaving = true;
    bool overOtherWindow = false; ///< a window this process cannot see into
};

// What happened to the windows of the notches, all of them together.
struct SurfaceLog {
    int created = 0;
    int closed = 0;
    int shown = 0;
    int inputChanges = 0;
};

// A notch window that only remembers; with a log, it also counts.
class FakeSurface : public NotchSurface {
public:
    explicit FakeSurface(SurfaceLog* log = nullptr) : log_(log) {
        if (log_) {
            ++log_->created;
        }
    }
    void setFrame(const Rect& next) override { frame = next; }
    void setIgnoresMouseEvents(bool ignores) override {
        ignores_ = ignores;
        if (log_) {
            ++log_->inputChanges;
        }
    }
    bool ignoresMouseEvents() const override { return ignores_; }
    void orderFront() override {
        if (log_) {
            ++log_->shown;
        }
    }
    void orderOut() override {
        if (log_) {
            ++log_->closed;
        }
    }
    Rect frame;

private:
    SurfaceLog* log_;
    bool ignores_ = true;
};

} // namespace orlet::test
