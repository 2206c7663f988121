#pragma once

#include "Platform/Clock.h"
#include "Style/views/Countdown.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class KeepAwake;

// What the closed notch's keep-awake wings show: the mode, the application waited for, and
// the countdown to the end of a timed mode.
class AwakeWingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application from the keep-awake service")
    // clang-format off
    Q_PROPERTY(orlet::AwakeWingModel::Mode mode READ mode NOTIFY modeChanged) ///< None while keep-awake is off
    Q_PROPERTY(QString appName READ appName NOTIFY modeChanged) ///< the application waited for; "" unless WhileRunning
    Q_PROPERTY(orlet::Countdown* countdown READ countdown CONSTANT) ///< counts down to the end while Until; shows "" otherwise
    // clang-format on

public:
    // The keep-awake mode as the views spell it.
    enum class Mode { None, Until, WhileRunning, Indefinite };
    Q_ENUM(Mode)

    AwakeWingModel(KeepAwake& keepAwake, Clock& clock, QObject* parent = nullptr);

    Mode mode() const;
    QString appName() const;
    Countdown* countdown() { return &countdown_; }

signals:
    void modeChanged();

private:
    void follow();

    KeepAwake& keepAwake_;
    Clock& clock_;
    Countdown countdown_;
};

} // namespace orlet
