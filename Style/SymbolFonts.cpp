/*
 * Supplies the symbol font's outlined and filled faces from compiled-in Qt resources and registers
 * both with the application font database. data() makes sure the resource is initialised before
 * reading it, and registerFonts() feeds data() to the database once, caching the outcome.
 */
#include "Style/SymbolFonts.h"

#include "MaterialSymbols.h"
#include "Platform/Log.h"

#include <QFontDatabase>
#include <QResource>

// The faces live in an object file of their own, which nothing else would pull out of the library.
static void initSymbolFontResources() {
    Q_INIT_RESOURCE(orlet_symbol_fonts);
}

namespace orlet {

namespace {

QString resourcePath(bool filled) {
    return filled ? QStringLiteral(":/orlet/symbols/OrletSymbolsFill.ttf")
                  : QStringLiteral(":/orlet/symbols/OrletSymbols.ttf");
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString SymbolFonts::family(bool filled) {
    return fromView(filled ? material::filledFamily : material::outlinedFamily);
}

QByteArray SymbolFonts::data(bool filled) {
    // A function-local static runs the resource initialisation exactly once, before the first
    // lookup.
    static const bool initialised = (initSymbolFontResources(), true);
    Q_UNUSED(initialised);
    const QResource resource(resourcePath(filled));
    if (!resource.isValid()) {
        return {};
    }
    // Stored uncompressed, so the font database reads it in place instead of from a copy.
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        // The returned array points into the resource's memory without copying it.
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                       static_cast<qsizetype>(resource.size()));
    }
    return resource.uncompressedData();
}

QString SymbolFonts::version() {
    return fromView(material::version);
}

bool SymbolFonts::registerFonts() {
    // The lambda runs on the first call only, so a failed registration is not retried.
    static const bool registered = [] {
        bool all = true;
        for (const bool filled : {false, true}) {
            const int id = QFontDatabase::addApplicationFontFromData(data(filled));
            // A face also counts as failed when the family it loads under differs from
            // family(filled).
            if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family(filled))) {
                qCWarning(logApp).noquote()
                    << "Cannot register the symbol font" << family(filled) << "from"
                    << resourcePath(filled) << "; symbols will not draw";
                all = false;
            }
        }
        return all;
    }();
    return registered;
}

} // namespace orlet
