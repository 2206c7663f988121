import QtQuick
import Orlet.Activity

// Three dots that rise and brighten one after another, 0.16 s apart: an agent at work without
// a progress value. Runs only while shown.
Item {
    id: root
    property color color: "white"
    property bool animating: true

    implicitWidth: 22
    implicitHeight: 10

    ThinkingDotsPainter {
        anchors.fill: parent
        color: root.color
        animating: root.animating
    }
}
