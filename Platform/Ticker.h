#pragma once

#include "Platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

namespace orlet {

// A beat for values that change with time (countdowns, elapsed times, a playback position):
// it ticks at whole multiples of its interval and runs only while someone watches it, so a
// hidden view costs no wake-ups at all. Ticks land at anchor + k × interval on the clock's
// monotonic time, or, without an anchor, at whole multiples of the interval of wall time
// (a one-second ticker turns with the seconds of the wall clock).
class Ticker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(qint64 count READ count NOTIFY
                   ticked) ///< ticks so far; bindings that read it follow the beat
    Q_PROPERTY(QDateTime date READ dateTime NOTIFY ticked) ///< wall-clock time at the last tick

public:
    // Keeps the ticker running while it exists; movable, and harmless when the ticker goes
    // first.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept : ticker_(std::exchange(other.ticker_, nullptr)) {}
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { release(); }

        bool isWatching() const { return !ticker_.isNull(); }
        void release();

    private:
        friend class Ticker;
        explicit Watch(Ticker* ticker) : ticker_(ticker) {}
        QPointer<Ticker> ticker_;
    };

    explicit Ticker(Clock& clock, std::chrono::milliseconds interval = std::chrono::seconds(1),
                    QObject* parent = nullptr);

    // Starts the ticker for as long as the handle lives. The first watcher gets an immediate
    // tick, so what was computed while nobody watched is brought up to date at once.
    [[nodiscard]] Watch watch();
    // Counted like watch(), for owners that cannot hold a handle (a view's lifetime).
    void acquire();
    void release();

    std::chrono::milliseconds interval() const { return interval_; }
    std::optional<Clock::TimePoint> anchor() const { return anchor_; }
    // Realigns the ticks to `anchor` (a countdown's end, so the shown seconds turn exactly when
    // the remaining time crosses a whole second); nothing for wall-clock alignment.
    void setAnchor(std::optional<Clock::TimePoint> anchor);

    bool isRunning() const { return watchers_ > 0; }
    int watcherCount() const { return watchers_; }
    qint64 count() const { return count_; }
    // The clock's times at the last tick.
    Clock::TimePoint now() const { return now_; }
    Clock::Date date() const { return date_; }
    QDateTime dateTime() const;

signals:
    void ticked();
    void runningChanged();

private:
    void tick(Clock::Duration atLeast);
    void scheduleNext(Clock::Duration atLeast);
    Clock::Duration untilNextTick() const;

    Clock& clock_;
    std::chrono::milliseconds interval_;
    std::optional<Clock::TimePoint> anchor_;
    int watchers_ = 0;
    qint64 count_ = 0;
    Clock::TimePoint now_;
    Clock::Date date_;
    DelayedJob next_;
};

} // namespace orlet
