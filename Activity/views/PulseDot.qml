import QtQuick
import Orlet.Activity

// A dot with a ring that keeps swelling out of it and fading: something waits for the user.
// Runs only while shown.
Item {
    id: root
    property color color: "white"
    property bool animating: true

    implicitWidth: 12
    implicitHeight: 12

    PulseDotPainter {
        anchors.fill: parent
        color: root.color

        NumberAnimation on time {
            running: root.visible && root.animating
            from: 0
            to: 1300
            duration: 1300
            loops: Animation.Infinite
        }
    }
}
