#pragma once

#include <QByteArray>
#include <QString>

namespace orlet {

// The symbol font's two faces, outlined and filled, compiled into the program and registered
// with the application's font database on first use.
class SymbolFonts {
public:
    // Registers both faces once per process (later calls only report how that went); needs the
    // GUI application. False, with a warning, when a face could not be registered.
    static bool registerFonts();

    static QString family(bool filled);
    // The face's font file as compiled in; empty when it is missing.
    static QByteArray data(bool filled);
    // The version of the icon set the faces were made from.
    static QString version();
};

} // namespace orlet
