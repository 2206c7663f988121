/*
 * Builds the welcome dialog as a stack of three pages over a footer of page dots, Back and a
 * forward button, and drives it from the model. Each page is built once in the constructor from
 * the model's static texts. The buttons call the model and then refresh, which copies the model's
 * page, Back visibility and forward title into the widgets and re-reads the permission states. The
 * permission rows' state labels are kept in stateLabels_ in row order, so refreshPermissions can
 * update them in place without rebuilding the page.
 */
#include "Welcome/views/WelcomeView.h"

#include "Platform/Log.h"
#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"
#include "Welcome/views/PageDots.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orlet {

namespace {

constexpr int pageSpacing = 14;
constexpr int symbolWidth = 22;
constexpr int iconSize = 76;

// A symbol as a glyph of the symbol font, in the accent colour, centred in a fixed-width frame.
QLabel* symbolLabel(const QString& name, const QString& accessibleName, const QFont& text,
                    QWidget* parent) {
    // The name is looked up by its UTF-8 bytes. An unknown name falls back to questionmark. If
    // that is missing too, the label stays empty but keeps its width, colour and accessible name.
    auto* label = new QLabel(parent);
    const QByteArray utf8 = name.toUtf8();
    std::optional<SymbolMap::Glyph> glyph =
        SymbolMap::glyph(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!glyph) {
        qCWarning(logApp).noquote()
            << "Symbol" << name << "is not in the symbol map; drawing a question mark";
        glyph = SymbolMap::glyph("questionmark");
    }
    if (glyph) {
        QFont font(SymbolFonts::family(glyph->filled));
        // The font's icons fill 5/6 of their square, so the square is drawn 1.2 times the size.
        font.setPixelSize(qRound(QFontInfo(text).pixelSize() * 1.2));
        label->setFont(font);
        // fromUcs4 takes the glyph as one full code point, which can lie beyond the 16-bit range.
        label->setText(QString::fromUcs4(&glyph->codepoint, 1));
    }
    QPalette palette = label->palette();
    // Highlight becomes the text colour, so the glyph follows the palette's accent.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    label->setPalette(palette);
    // A fixed width lines up the text beside symbols whose glyphs differ in width.
    label->setFixedWidth(symbolWidth);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAccessibleName(accessibleName);
    return label;
}

// Keeps base's family and other attributes and scales only the point size; a factor of 1.0 changes
// just the weight.
QFont scaled(const QFont& base, double factor, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

QLabel* textLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text, so the model's strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    return label;
}

void setTone(QLabel* label, WelcomeModel::Tone tone) {
    // Starts from the application's palette for this label, not the label's current palette, so a
    // previous tone never carries over.
    QPalette palette = QApplication::palette(label);
    switch (tone) {
    case WelcomeModel::Tone::positive:
        palette.setColor(QPalette::WindowText, QColor(0x2e, 0xa0, 0x43));
        break;
    case WelcomeModel::Tone::secondary:
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        break;
    case WelcomeModel::Tone::negative:
        palette.setColor(QPalette::WindowText, QColor(0xd7, 0x3a, 0x3a));
        break;
    }
    label->setPalette(palette);
}

} // namespace

WelcomeView::WelcomeView(Environment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment)) {
    // Fonts are registered before any symbol label picks a symbol family.
    SymbolFonts::registerFonts();
    setWindowTitle(tr("Welcome to Orlet"));
    // Naming only the title and close hints under CustomizeWindowHint leaves out the minimise and
    // maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(WelcomeModel::width, WelcomeModel::height);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 36, 32, 22);
    layout->setSpacing(0);

    pages_ = new QStackedWidget(this);
    // Added in page order, so the stack index equals the model's page number that refresh sets.
    pages_->addWidget(buildIntro());
    pages_->addWidget(buildPermissions());
    pages_->addWidget(buildFinish());
    layout->addWidget(pages_, 1);
    layout->addSpacing(pageSpacing);

    auto* footer = new QHBoxLayout;
    dots_ = new PageDots(WelcomeModel::pageCount, this);
    footer->addWidget(dots_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    back_ = new QPushButton(tr("Back"), this);
    forward_ = new QPushButton(this);
    // Only the forward button answers Return, whichever button has the focus.
    back_->setAutoDefault(false);
    forward_->setAutoDefault(false);
    forward_->setDefault(true);
    footer->addWidget(back_);
    footer->addWidget(forward_);
    layout->addLayout(footer);

    connect(back_, &QPushButton::clicked, this, &WelcomeView::goBack);
    connect(forward_, &QPushButton::clicked, this, &WelcomeView::goForward);
    // Brings the widgets to the model's starting page; the forward button has no text until this
    // runs.
    refresh();
}

QWidget* WelcomeView::buildIntro() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageSpacing);

    auto* icon = new QLabel(page);
    icon->setFixedSize(iconSize, iconSize);
    // Without an application icon the label stays an empty square, which keeps the layout's
    // spacing.
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        icon->setPixmap(appIcon.pixmap(iconSize, iconSize));
    }
    icon->setAccessibleName(tr("Orlet"));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    const WelcomeModel::PageText text = WelcomeModel::pageText(WelcomeModel::introPage);
    column->addWidget(textLabel(text.heading, scaled(font(), 1.9, QFont::DemiBold), false, page), 0,
                      Qt::AlignHCenter);
    QLabel* body = wrapping(textLabel(text.body, font(), true, page));
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    column->addSpacing(4);

    auto* list = new QWidget(page);
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(9);
    const QFont callout = scaled(font(), 0.95);
    int row = 0;
    // One grid row per feature: symbol, title and detail, so the titles and the details each line
    // up in a column.
    for (const WelcomeModel::Feature& feature : WelcomeModel::features()) {
        grid->addWidget(symbolLabel(feature.symbol, feature.title, callout, list), row, 0);
        grid->addWidget(textLabel(feature.title, scaled(font(), 0.95, QFont::Medium), false, list),
                        row, 1);
        grid->addWidget(textLabel(feature.detail, callout, true, list), row, 2);
        ++row;
    }
    column->addWidget(list, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* WelcomeView::buildPermissions() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageSpacing);

    const WelcomeModel::PageText text = WelcomeModel::pageText(WelcomeModel::permissionsPage);
    column->addWidget(textLabel(text.heading, scaled(font(), 1.45, QFont::DemiBold), false, page));
    column->addWidget(wrapping(textLabel(text.body, font(), true, page)));

    const QFont caption = scaled(font(), 0.85);
    // An empty keyGrab function counts as unknown, which leaves the media keys row without a state
    // line.
    for (const WelcomeModel::PermissionRow& permission :
         WelcomeModel::permissionRows(env_.keyGrab ? env_.keyGrab() : std::nullopt)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel* symbol = symbolLabel(permission.symbol, permission.title, font(), page);
        symbol->setContentsMargins(0, 2, 0, 0);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(
            textLabel(permission.title, scaled(font(), 1.0, QFont::Medium), false, page));
        lines->addWidget(wrapping(textLabel(permission.detail, caption, true, page)));
        // Each row gets exactly one state label, hidden and empty until refreshPermissions fills
        // it. This keeps stateLabels_ indexed like the rows.
        QLabel* state = wrapping(textLabel(QString(), caption, false, page));
        state->hide();
        stateLabels_.push_back(state);
        lines->addWidget(state);
        row->addLayout(lines, 1);
        // A button needs both a title and an action. The action is captured by value because the
        // row belongs to a temporary vector that is gone once the loop ends.
        if (permission.buttonTitle && permission.action) {
            auto* button = new QPushButton(*permission.buttonTitle, page);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this,
                    [this, action = *permission.action] { env_.model.run(action); });
            row->addWidget(button, 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    column->addWidget(wrapping(textLabel(WelcomeModel::privacyNote(), caption, true, page)));
    column->addStretch(1);
    return page;
}

QWidget* WelcomeView::buildFinish() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageSpacing);

    const WelcomeModel::PageText text = WelcomeModel::pageText(WelcomeModel::finishPage);
    column->addWidget(textLabel(text.heading, scaled(font(), 1.45, QFont::DemiBold), false, page));
    column->addWidget(wrapping(textLabel(text.body, font(), true, page)));
    auto* connections = new QPushButton(WelcomeModel::connectionsButton(), page);
    connections->setAutoDefault(false);
    connect(connections, &QPushButton::clicked, this, [this] { env_.model.openConnections(); });
    column->addWidget(connections, 0, Qt::AlignLeft);

    auto* rule = new QWidget(page);
    // The divider sits in its own widget so it gets 4 pixels above and below, on top of the
    // column's spacing.
    auto* ruleLayout = new QVBoxLayout(rule);
    ruleLayout->setContentsMargins(0, 4, 0, 4);
    auto* divider = new QFrame(rule);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    ruleLayout->addWidget(divider);
    column->addWidget(rule);

    column->addWidget(textLabel(WelcomeModel::goodToKnowHeading(),
                                scaled(font(), 1.0, QFont::DemiBold), false, page));
    auto* notes = new QVBoxLayout;
    notes->setSpacing(7);
    const QFont callout = scaled(font(), 0.95);
    for (const QString& note : WelcomeModel::goodToKnow()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(symbolLabel(QStringLiteral("checkmark.circle"), QString(), callout, page));
        line->addWidget(textLabel(note, callout, false, page), 1);
        notes->addLayout(line);
    }
    column->addLayout(notes);
    column->addStretch(1);
    return page;
}

void WelcomeView::refresh() {
    const WelcomeModel& model = env_.model;
    // Stack, dots and buttons all follow the model's page. The permission states are read again on
    // every refresh, so a grab that changes while the window is open shows after the next step.
    pages_->setCurrentIndex(model.page());
    dots_->setCurrent(model.page());
    back_->setVisible(model.showsBack());
    forward_->setText(model.forwardTitle());
    refreshPermissions();
}

void WelcomeView::refreshPermissions() {
    const std::vector<WelcomeModel::PermissionRow> rows =
        WelcomeModel::permissionRows(env_.keyGrab ? env_.keyGrab() : std::nullopt);
    // Stops at the shorter of the rows and the labels, so a different row count never indexes past
    // either.
    for (std::size_t i = 0; i < rows.size() && i < stateLabels_.size(); ++i) {
        QLabel* label = stateLabels_[i];
        // A row without a state hides its label. setTone still runs, so the label already has the
        // row's tone when a state later appears.
        label->setVisible(rows[i].state.has_value());
        label->setText(rows[i].state.value_or(QString()));
        setTone(label, rows[i].stateTone);
    }
}

void WelcomeView::goBack() {
    env_.model.back();
    refresh();
}

void WelcomeView::goForward() {
    // On the last page the dialog closes without refreshing; otherwise the new page is shown.
    if (env_.model.forward() == WelcomeModel::Step::close) {
        close();
        return;
    }
    refresh();
}

} // namespace orlet
