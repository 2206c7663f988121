#pragma once

#include <QRect>

namespace orlet {

// Where the notch window sits when it is only as large as what it draws, as under Xwayland,
// where the compositor does not keep a window's input shape: the body with its ears, any shadow
// beside and below it, inside the panel's 648 x 224 at the top middle of the display.
// Rectangles are panel-local unless named otherwise.
class NotchWindowFrame {
public:
    // What a window showing a body moving from `from` to `to` must cover so nothing is cut:
    // both bodies and their shadows, within the panel.
    static QRect covering(const QRect& from, const QRect& to, int shadow);
    // The panel-local `window` on screen, for the panel at `panel` (global coordinates).
    static QRect onScreen(const QRect& panel, const QRect& window);
    // The panel's own rectangle, the largest any window gets.
    static QRect panel();
};

} // namespace orlet
