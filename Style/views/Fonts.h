#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// Text styles by size in points, as the views give them (10.5, 9.5 …): a point here is one
// logical pixel, whatever the screen's DPI, and QML's pixelSize takes whole numbers only.
class Fonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The desktop's UI font at `points` logical pixels and `weight` (Font.DemiBold …).
    Q_INVOKABLE static QFont system(qreal points, int weight = QFont::Normal);
    // system() with digits of one width, so counting numbers keep their place: the UI font
    // when its digits already are (most are), else the desktop's fixed-width font.
    Q_INVOKABLE static QFont monospacedDigits(qreal points, int weight = QFont::Normal);
    // Whether every digit of `font` is as wide as the others.
    static bool hasTabularDigits(const QFont& font);
    // Its own family at `points` logical pixels (the symbol fonts).
    Q_INVOKABLE static QFont family(const QString& family, qreal points,
                                    int weight = QFont::Normal);
    // The factor a one-line text shrinks by to fit `available` points when it is `natural`
    // points wide at full size: 1 when it fits, never below `minimum` (what does not fit even
    // then is cut off).
    Q_INVOKABLE static double fitScale(double available, double natural, double minimum);
};

} // namespace orlet
