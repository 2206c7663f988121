#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The open notch's header row: the tab bar left of the camera, the status item and the gear
// right of it.
class ExpandedHeader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double buttonSpacing MEMBER spacing CONSTANT) ///< points between tab buttons
    Q_PROPERTY(double buttonHeight MEMBER height CONSTANT)   ///< points

public:
    // The open body's width less its side paddings, which the tab bar and the camera share.
    static constexpr double contentWidth = 532;
    static constexpr double buttonSpacing = 2;
    static constexpr double buttonHeight = 22;

    using QObject::QObject;

    const double spacing = buttonSpacing;
    const double height = buttonHeight;

    // Points one tab button is wide, for `tabCount` visible tabs beside a camera `notchWidth`
    // wide: the bar's half of the row shared out, between 20 and 30.
    Q_INVOKABLE static double tabWidth(int tabCount, double notchWidth);
};

} // namespace orlet
