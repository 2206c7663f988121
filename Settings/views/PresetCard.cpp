/*
 * A checkable button that paints a preview card for one appearance preset. The card has a border,
 * which is highlighted while checked, and a gradient backdrop. On it sits a miniature notch drawn
 * from the given outline in the preset's surface, edge style and accent colour. Below come the
 * name in bold and the note in smaller text, with a dotted ring while focused. The outline is in
 * the miniature's own coordinates and is moved onto the body rectangle at paint time. `sizeHint`
 * reserves room for the miniature, the margins and two text lines.
 */
#include "Settings/views/PresetCard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace orlet {

namespace {

// The miniature's size, shared by `sizeHint` and painting, so the two agree on the layout.
constexpr QSizeF miniature{118, 50};
constexpr int margin = 8;

// Unknown ids fall back to the first accent, which requires `accents()` to be non-empty.
QColor accentColour(const QString& id) {
    for (const Appearance::Accent& accent : Appearance::accents()) {
        if (accent.id == id) {
            return accent.color;
        }
    }
    return Appearance::accents().front().color;
}

} // namespace

PresetCard::PresetCard(const Appearance::Preset& preset, QPainterPath outline, QWidget* parent)
    : QAbstractButton(parent), preset_(preset), outline_(std::move(outline)) {
    setCheckable(true);
    // Checking one card does not uncheck its siblings by itself.
    setAutoExclusive(false);
    setText(preset.name);
    setAccessibleName(preset.name);
    setAccessibleDescription(preset.note);
    setToolTip(preset.note);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PresetCard::sizeHint() const {
    const QFontMetrics metrics(font());
    // For example, with a line height of 16 the hint is 118 + 16 = 134 wide and 50 + 16 + 32 + 6 =
    // 104 high.
    return {static_cast<int>(miniature.width()) + 2 * margin,
            static_cast<int>(miniature.height()) + 2 * margin + 2 * metrics.height() + 6};
}

void PresetCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 keeps the 2-pixel checked border, which is centred on the path, inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(isChecked() ? QPen(palette().color(QPalette::Highlight), 2)
                               : QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(card, 8, 8);

    // The desktop behind the notch, so glass and glow show.
    const QRectF scene(card.left() + margin, card.top() + margin, card.width() - 2 * margin,
                       miniature.height() + 6);
    // The backdrop is 6 pixels taller than the miniature, leaving room below it for the glow.
    QLinearGradient desk(scene.topLeft(), scene.bottomRight());
    desk.setColorAt(0, QColor(0x5a, 0x6b, 0x8c));
    desk.setColorAt(1, QColor(0x9a, 0x7b, 0x9c));
    painter.setPen(Qt::NoPen);
    painter.setBrush(desk);
    painter.drawRoundedRect(scene, 4, 4);
    // The body is centred horizontally and top-aligned in the backdrop: its left edge is the
    // scene's centre minus 59.
    const QRectF body(scene.center().x() - miniature.width() / 2, scene.top(), miniature.width(),
                      miniature.height());
    paintMiniature(painter, body);

    QFont name = font();
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(name);
    // The name starts 4 pixels below the backdrop and is one line of the bold font high.
    const QRectF nameRect(card.left() + margin, scene.bottom() + 4, card.width() - 2 * margin,
                          metrics.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, preset_.name);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The note takes the rest of the card below the name.
    const QRectF noteRect(nameRect.left(), nameRect.bottom(), nameRect.width(),
                          card.bottom() - nameRect.bottom());
    // The note is elided to one line's width, so at most one line shows despite the word-wrap
    // flag.
    painter.drawText(noteRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QFontMetrics(small).elidedText(preset_.note, Qt::ElideRight,
                                                    static_cast<int>(noteRect.width())));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The focus ring is inset 3 more pixels, with a smaller radius, so it sits inside the
        // border.
        painter.drawRoundedRect(card.adjusted(3, 3, -3, -3), 6, 6);
    }
}

void PresetCard::paintMiniature(QPainter& painter, const QRectF& rect) const {
    const QColor accent = accentColour(preset_.accent);
    // Moves the outline from the miniature's own coordinates onto the body rectangle.
    const QPainterPath shape = outline_.translated(rect.topLeft());
    // Saved and restored, so the brushes and pens set here do not carry over into `paintEvent`.
    painter.save();
    if (preset_.edge == Appearance::Edge::glow) {
        // The glow is centred on the body's bottom edge, with a radius of 0.6 of its width (70.8
        // for 118), and is drawn as a flattened ellipse 14 high, so it spreads out under the
        // notch.
        QRadialGradient glow(rect.center().x(), rect.bottom(), rect.width() * 0.6);
        QColor halo = accent;
        halo.setAlphaF(0.55f);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(rect.center().x(), rect.bottom()), rect.width() * 0.6, 14);
    }
    switch (preset_.surface) {
    case Appearance::Surface::black:
        painter.setBrush(Qt::black);
        break;
    case Appearance::Surface::glass:
        painter.setBrush(QColor::fromRgbF(0.11f, 0.11f, 0.12f, 0.78f));
        break;
    case Appearance::Surface::tinted:
    case Appearance::Surface::music: {
        // Black at the top, so the notch still blends with the display's edge.
        QLinearGradient tint(rect.topLeft(), rect.bottomLeft());
        // Tinted shows a dark version of the accent (`darker(260)`); music replaces that with a
        // fixed colour.
        QColor bottom = accent.darker(260);
        if (preset_.surface == Appearance::Surface::music) {
            bottom = QColor(0x6a, 0x2a, 0x5a);
        }
        tint.setColorAt(0, Qt::black);
        // Solid black down to 35% of the height, then blending toward the bottom colour.
        tint.setColorAt(0.35, Qt::black);
        tint.setColorAt(1, bottom);
        painter.setBrush(tint);
        break;
    }
    }
    painter.setPen(Qt::NoPen);
    // The fill is drawn without a pen; a line edge is stroked over it afterwards in the accent at
    // 80% opacity.
    painter.drawPath(shape);
    if (preset_.edge == Appearance::Edge::line) {
        QColor line = accent;
        line.setAlphaF(0.8f);
        painter.setPen(QPen(line, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    // A hint of content: an accent bar where the open notch shows its tabs.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // A 28 by 4 bar centred horizontally, 30 pixels below the body's top.
    painter.drawRoundedRect(QRectF(rect.center().x() - 14, rect.top() + 30, 28, 4), 2, 2);
    painter.restore();
}

} // namespace orlet
