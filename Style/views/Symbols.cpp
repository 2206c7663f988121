/*
 * Backs the QML symbol singleton: building it registers the symbol fonts, and `glyph` turns a
 * symbol name into the text, font family and optional tint that draw it. A name the symbol map
 * lacks falls back to the question mark. `warned_` remembers names already reported, so the log
 * gets one warning per name.
 */
#include "Style/views/Symbols.h"

#include "Platform/Log.h"
#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"

namespace orlet {

Symbols::Symbols(QObject* parent) : QObject(parent) {
    SymbolFonts::registerFonts();
}

SymbolGlyph Symbols::glyph(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    std::optional<SymbolMap::Glyph> found =
        SymbolMap::glyph(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!found) {
        // An empty name is never reported. A name warned about once stays in `warned_` for the
        // object's lifetime.
        if (!name.isEmpty() && !warned_.contains(name)) {
            warned_.insert(name);
            qCWarning(logApp).noquote()
                << "Symbol" << name << "is not in the symbol map; drawing a question mark";
        }
        found = SymbolMap::glyph("questionmark");
    }
    SymbolGlyph glyph;
    // An empty name still looked up the question mark but returns a default glyph, so nothing is
    // drawn. The same happens when even the question mark is missing from the map.
    if (found && !name.isEmpty()) {
        const char32_t codepoint = found->codepoint;
        glyph.text = QString::fromUcs4(&codepoint, 1);
        glyph.family = SymbolFonts::family(found->filled);
        if (found->tint) {
            glyph.hasTint = true;
            glyph.tint = QColor(QRgb(*found->tint));
        }
    }
    return glyph;
}

} // namespace orlet
