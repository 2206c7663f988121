#pragma once

#include "Platform/Clock.h"
#include "Style/views/Countdown.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class FocusTimer;

// What the closed notch's timer wings show: the running or paused symbol, and the time left,
// ticking while the timer runs and still while it is paused.
class TimerWingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application from the focus timer")
    // clang-format off
    Q_PROPERTY(orlet::TimerWingModel::State state READ state NOTIFY stateChanged) ///< Idle until a session starts
    Q_PROPERTY(QString symbol READ symbol NOTIFY stateChanged) ///< "pause.circle.fill" while paused, else "timer"
    Q_PROPERTY(orlet::Countdown* countdown READ countdown CONSTANT) ///< to the end while running; the time left while paused; 0:00 while idle
    // clang-format on

public:
    // The timer's state as the views spell it.
    enum class State { Idle, Running, Paused };
    Q_ENUM(State)

    TimerWingModel(FocusTimer& timer, Clock& clock, QObject* parent = nullptr);

    State state() const;
    QString symbol() const;
    Countdown* countdown() { return &countdown_; }

signals:
    void stateChanged();

private:
    void follow();

    FocusTimer& timer_;
    Countdown countdown_;
};

} // namespace orlet
