/*
 * Maps an activity state to its chip's text and colour, and supplies a faint background and the
 * chip's font. The int-taking methods are the entry points from QML; each goes through fromInt and
 * then the typed label or color switch.
 */
#include "Activity/views/StateChipStyle.h"

#include "Style/StatColor.h"
#include "Style/views/Fonts.h"

namespace orlet {
namespace {

// A number outside Running…Cancelled falls back to Running, so 99 reads "WORKING" in the cpu
// colour. A number inside that range is cast as it stands.
QmlActivityState::State fromInt(int state) {
    using State = QmlActivityState::State;
    if (state < static_cast<int>(State::Running) || state > static_cast<int>(State::Cancelled)) {
        return State::Running;
    }
    return static_cast<State>(state);
}

} // namespace

QString StateChipStyle::label(QmlActivityState::State state) {
    switch (state) {
    case QmlActivityState::State::Running:
        return QStringLiteral("WORKING");
    case QmlActivityState::State::Waiting:
        return QStringLiteral("NEEDS YOU");
    case QmlActivityState::State::Done:
        return QStringLiteral("DONE");
    case QmlActivityState::State::Failed:
        return QStringLiteral("FAILED");
    case QmlActivityState::State::Cancelled:
        return QStringLiteral("STOPPED");
    }
    // Reached only for a value that matches no case, and the label is then empty.
    return {};
}

QColor StateChipStyle::color(QmlActivityState::State state) {
    switch (state) {
    case QmlActivityState::State::Running:
        return StatColor::cpu();
    case QmlActivityState::State::Waiting:
        return StatColor::warn();
    case QmlActivityState::State::Done:
        return StatColor::memory();
    case QmlActivityState::State::Failed:
        return StatColor::bad();
    case QmlActivityState::State::Cancelled:
        return QColor(142, 142, 147); // the system gray
    }
    return {};
}

QColor StateChipStyle::backgroundOf(int state) {
    // Goes through colorOf, so an unknown number gets Running's colour at alpha 0.16.
    QColor faint = colorOf(state);
    faint.setAlphaF(0.16f);
    return faint;
}

QFont StateChipStyle::font() {
    QFont font = Fonts::system(8.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QString StateChipStyle::labelOf(int state) {
    return label(fromInt(state));
}

QColor StateChipStyle::colorOf(int state) {
    return color(fromInt(state));
}

} // namespace orlet
