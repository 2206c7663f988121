#pragma once

#include "Notch/ScreenSource.h"

#include <QObject>
#include <QString>

class QScreen;

namespace orlet {

// The displays Qt knows, watched for every change that moves or resizes a notch.
class QtScreenSource : public QObject, public ScreenSource {
    Q_OBJECT

public:
    explicit QtScreenSource(QObject* parent = nullptr);

    std::vector<DisplayInfo> displays() const override;

private:
    void watch(QScreen* screen);
};

} // namespace orlet
