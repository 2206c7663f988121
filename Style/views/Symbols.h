#pragma once

#include "Style/views/SymbolGlyph.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The symbol map as QML sees it: `Symbols.glyph("timer")`. Creating it registers the symbol
// font. A name the map does not know draws the question mark, with one warning per name.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        double scale READ scale CONSTANT) ///< pixels of glyph square per point of symbol size

public:
    explicit Symbols(QObject* parent = nullptr);

    // A symbol of size s is about as tall as text of size s, while the font's icons fill only
    // 5/6 of their square: the square is drawn 1.2 s wide.
    static constexpr double sizeScale = 1.2;
    static double scale() { return sizeScale; }

    Q_INVOKABLE orlet::SymbolGlyph glyph(const QString& name);

private:
    QSet<QString> warned_;
};

} // namespace orlet
