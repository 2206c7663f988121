import QtQuick
import Orlet.Activity

// An activity's progress as a ring in a 13 × 13 frame: the strokes, 2 wide, run on the frame's
// circle, so half of each lies outside it.
Item {
    id: root
    property real progress: 0
    property color color: "white"

    implicitWidth: 13
    implicitHeight: 13

    ProgressRingPainter {
        id: painter
        x: -painter.lineWidth / 2
        y: -painter.lineWidth / 2
        width: root.width + painter.lineWidth
        height: root.height + painter.lineWidth
        progress: root.progress
        color: root.color
        lineWidth: 2
    }
}
