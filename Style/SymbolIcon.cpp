/*
 * Turns a named symbol into a QIcon whose engine draws the glyph as text in the symbol font at
 * whatever size is asked. icon() looks the name up in SymbolMap and needs registerFonts() to
 * succeed; the engine keeps only the glyph and paints it fresh for every size.
 */
#include "Style/SymbolIcon.h"

#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"

#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace orlet {

namespace {

class SymbolIconEngine : public QIconEngine {
public:
    explicit SymbolIconEngine(SymbolMap::Glyph glyph) : glyph_(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QFont font(SymbolFonts::family(glyph_.filled));
        // The font's glyphs fill their em square; a little inset keeps them off the edges.
        font.setPixelSize(qMax(1, qRound(qMin(rect.width(), rect.height()) * 0.92)));
        const QPalette palette = QGuiApplication::palette();
        QColor color = glyph_.tint ? QColor::fromRgb(*glyph_.tint)
                                   : palette.color(QPalette::Active, QPalette::WindowText);
        // The disabled colour replaces a tint too.
        if (mode == QIcon::Disabled) {
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        }
        // save and restore leave the caller's painter as it was.
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&glyph_.codepoint, 1));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap holds size × scale device pixels but is painted through a logical rect of
        // size, so 16 × 16 at scale 2 draws 32 × 32 pixels.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(glyph_); }

private:
    SymbolMap::Glyph glyph_;
};

} // namespace

QIcon SymbolIcon::icon(std::string_view name) {
    const auto glyph = SymbolMap::glyph(name);
    if (!glyph || !SymbolFonts::registerFonts()) {
        return {};
    }
    return QIcon(new SymbolIconEngine(*glyph)); // the icon owns its engine
}

} // namespace orlet
