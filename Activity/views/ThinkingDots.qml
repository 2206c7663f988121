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

    Row {
        anchors.verticalCenter: parent.verticalCenter
        // The first dot at the left edge, each next one half the spare width further.
        spacing: (root.width - 3 * 4.5) / 2

        ThinkingDot {
            color: root.color
            running: root.visible && root.animating
            delay: 0
        }
        ThinkingDot {
            color: root.color
            running: root.visible && root.animating
            delay: 160
        }
        ThinkingDot {
            color: root.color
            running: root.visible && root.animating
            delay: 320
        }
    }
}
