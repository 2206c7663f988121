#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace orlet {

// A text that counts down to an end once a second, or shows a fixed text. Each tick lands just
// after the time left crosses a whole second, so the shown seconds turn when they should. It
// ticks only while a view watches it: a hidden countdown costs no wake-ups.
class Countdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the model of a wing")
    Q_PROPERTY(QString text READ text NOTIFY
                   textChanged) ///< the time left or the fixed text; "" before either

public:
    // The text of a number of seconds left, never given less than 0.
    using Format = std::function<QString(double seconds)>;

    static constexpr std::chrono::seconds interval{1};
    // How far after a whole second of time left a tick lands.
    static constexpr std::chrono::milliseconds lateness{10};

    Countdown(Clock& clock, Format format, QObject* parent = nullptr);

    // Counts down to `end`; the same end again changes nothing, ticks included.
    void run(Clock::TimePoint end);
    // Shows `text` and stops ticking at once.
    void show(const QString& text);

    const QString& text() const { return text_; }
    const std::optional<Clock::TimePoint>& end() const { return end_; }
    // A tick is waiting: it runs to an end and somebody watches.
    bool isTicking() const { return next_.isPending(); }

    // A view starts or stops watching; more releases than acquires are ignored.
    void acquire();
    void release();
    int watcherCount() const { return watchers_; }

    // The wait from now to the first tick, given the time left: its fraction of a second plus
    // the lateness, at once when the end has passed.
    static Clock::Duration firstTick(Clock::Duration left);

signals:
    void textChanged();

private:
    void startTicking();
    void tick();
    void refresh();
    void setText(const QString& text);

    Clock& clock_;
    Format format_;
    QString text_;
    std::optional<Clock::TimePoint> end_;
    int watchers_ = 0;
    Clock::TimePoint due_;
    DelayedJob next_;
};

} // namespace orlet
