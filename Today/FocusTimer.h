#pragma once

#include "Platform/Clock.h"
#include "Platform/TransientActivity.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <array>
#include <functional>
#include <variant>

namespace orlet {

// A named count-down. While running it keeps only its end, so nothing ticks while nobody
// looks; the end plays a sound and pops a notice in the notch.
class FocusTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One timer, made by the application")
    // clang-format off
    Q_PROPERTY(StateKind state READ stateKind NOTIFY stateChanged) ///< Idle until a session starts
    Q_PROPERTY(QString label READ label NOTIFY labelChanged) ///< the session's name; "Timer" before the first
    Q_PROPERTY(qint64 end READ endMilliseconds NOTIFY stateChanged) ///< milliseconds on the injected monotonic clock at which the run ends; 0 unless Running
    Q_PROPERTY(double duration READ duration NOTIFY stateChanged) ///< seconds of the whole session, added minutes included; 0 while Idle
    Q_PROPERTY(double pausedRemaining READ pausedRemaining NOTIFY stateChanged) ///< seconds left while Paused; 0 otherwise (a run counts down to `end`)
    Q_PROPERTY(QString fixedText READ fixedText NOTIFY stateChanged) ///< what a still countdown shows: the paused remainder, 0:00 while Idle; "" while Running
    // clang-format on

public:
    // The state's case as the views spell it.
    enum class StateKind { Idle, Running, Paused };
    Q_ENUM(StateKind)

    struct Running {
        // On the monotonic clock: setting the wall clock does not shorten a focus session.
        Clock::TimePoint end;
        double total = 0;
        bool operator==(const Running&) const = default;
    };
    struct Paused {
        double remaining = 0;
        double total = 0;
        bool operator==(const Paused&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    using State = std::variant<Running, Paused, Idle>;

    struct Preset {
        int minutes = 0;
        QString label;
        bool operator==(const Preset&) const = default;
    };

    struct Environment {
        Clock& clock;
        // The end-of-session sound.
        std::function<void()> playSound;
    };

    static const std::array<Preset, 4>& presets();

    explicit FocusTimer(Environment environment, QObject* parent = nullptr);

    const State& state() const { return state_; }
    const QString& label() const { return label_; }
    bool isIdle() const { return std::holds_alternative<Idle>(state_); }

    void start(const Preset& preset);
    // The preset at `index` of presets(); other numbers start nothing.
    Q_INVOKABLE void startPreset(int index);
    // N whole minutes labelled "Timer", as the URL command asks.
    void startMinutes(int minutes);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void addMinute();

    // The remaining time as the notch shows it: 4:05, or 1:02:03 from an hour on.
    Q_INVOKABLE static QString format(double seconds);
    // Seconds left now (the paused remainder while paused, 0 while idle).
    Q_INVOKABLE double remaining() const;

    StateKind stateKind() const;
    qint64 endMilliseconds() const;
    double duration() const;
    double pausedRemaining() const;
    QString fixedText() const;

    // Set by the owner before use.
    std::function<void()> onChange;
    std::function<void(const TransientActivity&)> showTransient;

signals:
    void stateChanged();
    void labelChanged();

private:
    void run(double seconds, double total);
    void finish();
    void setState(State state);
    void setLabel(const QString& label);
    void changed();

    Environment env_;
    State state_ = Idle{};
    QString label_ = QStringLiteral("Timer");
    DelayedJob completion_;
};

} // namespace orlet
