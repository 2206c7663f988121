#include "Notch/NotchWindowFrame.h"

#include "Notch/NotchGeometry.h"

namespace orlet {

QRect NotchWindowFrame::panel() {
    return QRect(0, 0, static_cast<int>(NotchGeometry::panelWidth),
                 static_cast<int>(NotchGeometry::panelHeight));
}

QRect NotchWindowFrame::covering(const QRect& from, const QRect& to, int shadow) {
    // The body hangs from the top edge: its shadow shows beside and below it only.
    const QRect bodies = from.united(to);
    return bodies.adjusted(-shadow, 0, shadow, shadow).intersected(panel());
}

QRect NotchWindowFrame::onScreen(const QRect& panel, const QRect& window) {
    return window.translated(panel.topLeft());
}

} // namespace orlet
