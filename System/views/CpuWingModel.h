#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class SystemMonitor;

// What the closed notch's CPU wing says: the latest total load of the processors.
class CpuWingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application from the system monitor")
    Q_PROPERTY(QString text READ text NOTIFY textChanged) ///< "42%"; "—" before the first sample

public:
    static constexpr const char* noSampleText = "—";

    explicit CpuWingModel(SystemMonitor& monitor, QObject* parent = nullptr);

    QString text() const;

signals:
    void textChanged();

private:
    void refresh();

    SystemMonitor& monitor_;
    QString text_;
};

} // namespace orlet
