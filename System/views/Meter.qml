import QtQuick
import Orlet.System

// A share as a capsule over a faint track, 4 points below what is above it.
Item {
    id: root
    property real fraction: 0
    property color color: "white"

    implicitHeight: 10

    Rectangle {
        y: 4
        width: root.width
        height: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.12)
        Rectangle {
            objectName: "meterFill"
            width: SystemTabFormat.meterWidth(root.width, root.fraction)
            height: 6
            radius: 3
            color: root.color
        }
    }
}
