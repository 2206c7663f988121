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

    Rectangle {
        id: ring
        anchors.centerIn: parent
        width: 12
        height: 12
        radius: width / 2
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.5)

        // Ease-out: fast at first, settling at the full size as it vanishes.
        ParallelAnimation {
            running: root.visible && root.animating
            loops: Animation.Infinite

            NumberAnimation {
                target: ring; property: "scale"; from: 0.4; to: 1; duration: 1300
                // qmllint disable
                easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                // qmllint enable
            }
            NumberAnimation {
                target: ring; property: "opacity"; from: 0.9; to: 0; duration: 1300
                // qmllint disable
                easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                // qmllint enable
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 6
        height: 6
        radius: width / 2
        color: root.color
    }
}
