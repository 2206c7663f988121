#pragma once

#include "System/CoreLoadModel.h"
#include "System/HistoryModel.h"
#include "System/views/SystemTabFormat.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class AppSettings;
class SystemMonitor;

// The system tab's face of the system monitor: the four tiles and the footer as texts, shares
// and colours, leaving out the statistics the user hid. Sampling follows the open notch, not
// this model.
class SystemTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the open notch from the system monitor and the settings")
    // clang-format off
    Q_PROPERTY(bool showsCpu READ showsCpu NOTIFY faceChanged)
    Q_PROPERTY(bool showsGpu READ showsGpu NOTIFY faceChanged)
    Q_PROPERTY(bool showsRam READ showsRam NOTIFY faceChanged)
    Q_PROPERTY(bool showsSsd READ showsSsd NOTIFY faceChanged)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY faceChanged) ///< the tiles not hidden
    Q_PROPERTY(QString cpuValue READ cpuValue NOTIFY faceChanged) ///< "42%"; "—" without a sample
    Q_PROPERTY(bool hasCores READ hasCores NOTIFY faceChanged) ///< the core bars
    Q_PROPERTY(orlet::CoreLoadModel* cores READ cores CONSTANT)
    Q_PROPERTY(orlet::HistoryModel* cpuHistory READ cpuHistory CONSTANT)
    Q_PROPERTY(QString gpuValue READ gpuValue NOTIFY faceChanged)
    Q_PROPERTY(QString gpuDetail READ gpuDetail NOTIFY faceChanged) ///< "utilisation" or "unavailable"
    Q_PROPERTY(orlet::HistoryModel* gpuHistory READ gpuHistory CONSTANT)
    Q_PROPERTY(QString ramValue READ ramValue NOTIFY faceChanged) ///< "7.5 GB"
    Q_PROPERTY(QString ramDetail READ ramDetail NOTIFY faceChanged) ///< "of 16.0 GB"
    Q_PROPERTY(double ramFraction READ ramFraction NOTIFY faceChanged)
    Q_PROPERTY(QColor ramColor READ ramColor NOTIFY faceChanged)
    Q_PROPERTY(bool hasPressure READ hasPressure NOTIFY faceChanged) ///< memory is known
    Q_PROPERTY(QString pressureText READ pressureText NOTIFY faceChanged) ///< "OK", "HIGH", "CRIT"
    Q_PROPERTY(QString ssdValue READ ssdValue NOTIFY faceChanged) ///< used: "412 GB"
    Q_PROPERTY(QString ssdDetail READ ssdDetail NOTIFY faceChanged) ///< "88 GB free"
    Q_PROPERTY(double ssdFraction READ ssdFraction NOTIFY faceChanged)
    Q_PROPERTY(QColor ssdColor READ ssdColor NOTIFY faceChanged)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY faceChanged)
    Q_PROPERTY(bool showsNetwork READ showsNetwork NOTIFY faceChanged)
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY faceChanged) ///< else a dash
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY faceChanged) ///< "1.2 MB/s"
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY faceChanged)
    Q_PROPERTY(QString swapText READ swapText NOTIFY faceChanged) ///< "" when none is in use
    Q_PROPERTY(bool showsBattery READ showsBattery NOTIFY faceChanged) ///< not hidden and present
    Q_PROPERTY(QString batterySymbol READ batterySymbol NOTIFY faceChanged)
    Q_PROPERTY(QString batteryText READ batteryText NOTIFY faceChanged) ///< "80% · 2h 5m"
    Q_PROPERTY(QColor batteryColor READ batteryColor NOTIFY faceChanged)
    // clang-format on

public:
    SystemTabViewModel(SystemMonitor& monitor, AppSettings& settings, QObject* parent = nullptr);

    bool showsCpu() const;
    bool showsGpu() const;
    bool showsRam() const;
    bool showsSsd() const;
    int tileCount() const;
    QString cpuValue() const;
    bool hasCores() const;
    CoreLoadModel* cores() const;
    HistoryModel* cpuHistory() const;
    QString gpuValue() const;
    QString gpuDetail() const;
    HistoryModel* gpuHistory() const;
    QString ramValue() const;
    QString ramDetail() const;
    double ramFraction() const;
    QColor ramColor() const;
    bool hasPressure() const;
    QString pressureText() const;
    QString ssdValue() const;
    QString ssdDetail() const;
    double ssdFraction() const;
    QColor ssdColor() const;
    bool showsFooter() const;
    bool showsNetwork() const;
    bool hasNetwork() const;
    QString downloadText() const;
    QString uploadText() const;
    QString swapText() const;
    bool showsBattery() const;
    QString batterySymbol() const;
    QString batteryText() const;
    QColor batteryColor() const;

signals:
    void faceChanged();

private:
    SystemMonitor& monitor_;
    AppSettings& settings_;
};

} // namespace orlet
