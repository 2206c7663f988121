/*
 * Builds the appearance settings form from an AppearancePaneModel. It shows a three-column grid of
 * preset cards with a Show me button, then the open notch's surface, accent, edge, corner and
 * per-app colour controls, then a footer. Each control writes only through a model setter and
 * redraws itself from the model's getters when lookChanged, swatchesChanged or appColorsChanged
 * fires. The model therefore holds the state, and the controls follow it.
 */
#include "Settings/views/AppearancePane.h"

#include "Settings/views/AppearancePaneModel.h"
#include "Settings/views/PaneControls.h"
#include "Settings/views/PresetCard.h"

#include <QButtonGroup>
#include <QConicalGradient>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace orlet {

namespace {

constexpr int swatchSize = 20;

// A round swatch of `colour`; the wallpaper's swatch before its first sample is a colour wheel.
QIcon swatchIcon(const std::optional<QColor>& colour, bool selected, const QColor& ring) {
    // The pixmap is drawn at device pixel ratio 2, so it is 52 by 52 pixels for a 26 by 26 logical
    // icon. The 20-wide disc is inset by 3 so the selection ring, 2 beyond it, still fits.
    const int side = swatchSize + 6;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(3, 3, swatchSize, swatchSize);
    painter.setPen(Qt::NoPen);
    if (colour) {
        painter.setBrush(*colour);
    } else {
        QConicalGradient wheel(disc.center(), 90);
        const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
        // Six hues are placed at sixths of the turn, then red again at 1, so the wheel closes
        // without a seam.
        for (int i = 0; i < 6; ++i) {
            wheel.setColorAt(i / 6.0, stops[i]);
        }
        wheel.setColorAt(1, Qt::red);
        painter.setBrush(wheel);
    }
    painter.drawEllipse(disc);
    if (selected) {
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is drawn in the given text colour, 2 outside the disc.
        painter.drawEllipse(disc.adjusted(-2, -2, 2, 2));
    }
    return QIcon(pixmap);
}

// A row of exclusive buttons, one per title, like a segmented control.
QWidget* segments(const QString& name, const QStringList& titles, AppearancePaneModel* m,
                  QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setAccessibleName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(row);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], row);
        button->setCheckable(true);
        button->setAccessibleName(titles[i]);
        // Button ids are the title indexes, which the model also takes as surface indexes.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // Reselects from the model now and on every look change, so a change made elsewhere shows
    // here. The group is exclusive, so checking one button unchecks the rest; an index with no
    // button changes nothing.
    const auto refresh = [group, m] {
        if (QAbstractButton* button = group->button(m->surfaceIndex())) {
            button->setChecked(true);
        }
    };
    refresh();
    QObject::connect(group, &QButtonGroup::idClicked, m,
                     [m](int index) { m->setSurfaceIndex(index); });
    // Connected with the row as context, so the refresh stops with the row.
    QObject::connect(m, &AppearancePaneModel::lookChanged, row, refresh);
    return row;
}

} // namespace

AppearancePane::AppearancePane(AppearancePaneModel& model, QWidget* parent) : SettingsForm(parent) {
    AppearancePaneModel* m = &model;

    QFormLayout* looks = addSection(QStringLiteral("Ready-made looks"));
    auto* cards = new QWidget(this);
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    std::vector<PresetCard*> all;
    // Every miniature is drawn by the model into a rectangle at the origin, sized to the model's
    // miniature size.
    const QRectF miniature(QPointF(0, 0), AppearancePaneModel::miniatureSize);
    int index = 0;
    for (const Appearance::Preset& preset : Appearance::presets()) {
        auto* card = new PresetCard(preset, model.miniature(preset, miniature), cards);
        // Three cards per row: the fifth preset, index 4, goes to row 1, column 1.
        grid->addWidget(card, index / 3, index % 3);
        connect(card, &PresetCard::clicked, m, [m, card, index] {
            m->applyPreset(index);
            // Stays as the model says, also when the look was already current.
            card->setChecked(m->currentPresetIndex() == index);
        });
        all.push_back(card);
        ++index;
    }
    // Captures its own copy of the card pointers and checks only the card whose position matches
    // the model's current preset; when none matches, all are unchecked.
    const auto markCurrent = [m, all] {
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i]->setChecked(static_cast<int>(i) == m->currentPresetIndex());
        }
    };
    markCurrent();
    connect(m, &AppearancePaneModel::lookChanged, cards, markCurrent);
    looks->addRow(cards);
    auto* showMe = new QPushButton(QStringLiteral("Show me"), this);
    showMe->setAccessibleName(QStringLiteral("Show me"));
    connect(showMe, &QPushButton::clicked, m, &AppearancePaneModel::showMe);
    auto* showRow = new QHBoxLayout;
    showRow->addStretch(1);
    showRow->addWidget(showMe);
    looks->addRow(showRow);

    QFormLayout* open = addSection(QStringLiteral("Open notch"));
    open->addRow(
        QStringLiteral("Surface"),
        segments(QStringLiteral("Surface"), AppearancePaneModel::surfaceTitles(), m, this));

    auto* accents = new QWidget(this);
    accents->setAccessibleName(QStringLiteral("Accent"));
    auto* accentRow = new QHBoxLayout(accents);
    accentRow->setContentsMargins(0, 0, 0, 0);
    accentRow->setSpacing(4);
    std::vector<QToolButton*> swatches;
    for (const AppearancePaneModel::Swatch& swatch : model.swatches()) {
        auto* button = new QToolButton(accents);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setIconSize(QSize(swatchSize + 6, swatchSize + 6));
        button->setAccessibleName(swatch.title);
        button->setToolTip(swatch.title);
        connect(button, &QToolButton::clicked, m,
                [m, id = swatch.accentID] { m->setAccentID(id); });
        accentRow->addWidget(button);
        swatches.push_back(button);
    }
    accentRow->addStretch(1);
    const auto paintSwatches = [this, m, swatches] {
        const auto all = m->swatches();
        // Buttons and the model's swatches are paired by position, up to the shorter list.
        for (std::size_t i = 0; i < all.size() && i < swatches.size(); ++i) {
            const bool selected = all[i].accentID == m->accentID();
            swatches[i]->setChecked(selected);
            // The ring colour is taken from the pane's palette at each repaint.
            swatches[i]->setIcon(
                swatchIcon(all[i].color, selected, palette().color(QPalette::Text)));
        }
    };
    paintSwatches();
    connect(m, &AppearancePaneModel::lookChanged, accents, paintSwatches);
    // Repaints on swatch colour changes as well as on look changes.
    connect(m, &AppearancePaneModel::swatchesChanged, accents, paintSwatches);
    open->addRow(QStringLiteral("Accent"), accents);

    open->addRow(QStringLiteral("Edge"),
                 PaneControls::picker(
                     QStringLiteral("Edge"), AppearancePaneModel::edgeTitles(), m,
                     &AppearancePaneModel::lookChanged, [m] { return m->edgeIndex(); },
                     [m](int i) { m->setEdgeIndex(i); }, this));
    open->addRow(QStringLiteral("Corners"),
                 PaneControls::picker(
                     QStringLiteral("Corners"), AppearancePaneModel::cornersTitles(), m,
                     &AppearancePaneModel::lookChanged, [m] { return m->cornersIndex(); },
                     [m](int i) { m->setCornersIndex(i); }, this));
    open->addRow(PaneControls::toggle(
        QStringLiteral("Each app in its own colour"), m, &AppearancePaneModel::appColorsChanged,
        [m] { return m->appColors(); }, [m](bool on) { m->setAppColors(on); }, this));
    open->addRow(
        caption(QStringLiteral("Claude orange, Codex green, Cursor lilac, builds blue"), this));

    addFooter(QStringLiteral("Music takes its colour from the album art of what's playing. The "
                             "closed notch always stays black, so it still blends with the real "
                             "notch."));
}

} // namespace orlet
