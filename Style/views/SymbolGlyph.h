#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// What a Symbol view draws for a name: a character of a symbol font face.
class SymbolGlyph {
    Q_GADGET
    QML_VALUE_TYPE(symbolGlyph)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(bool hasTint MEMBER hasTint)
    Q_PROPERTY(QColor tint MEMBER tint) ///< the symbol's own colour, when hasTint

public:
    QString text;
    QString family;
    bool hasTint = false;
    QColor tint;

    bool operator==(const SymbolGlyph&) const = default;
};

} // namespace orlet
