import QtQuick
import Orlet.Notch
import Orlet.Style

// The notch body: black, square at the top, rounded at the bottom, following the model's size
// with a spring.
Item {
    id: root
    required property NotchViewModel notch

    Rectangle {
        id: body
        objectName: "body"
        color: "black"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: root.notch.bodyWidth
        height: root.notch.bodyHeight
        radius: Math.min(root.notch.bottomRadius, height / 2, width / 2)
        antialiasing: true

        Behavior on width {
            SpringAnimation {
                spring: Springs.open.spring
                damping: Springs.open.damping
                epsilon: 0.25
            }
        }
        Behavior on height {
            SpringAnimation {
                spring: Springs.open.spring
                damping: Springs.open.damping
                epsilon: 0.25
            }
        }
        Behavior on radius {
            NumberAnimation {
                duration: 180
                // qmllint disable
                easing.type: Easing.OutCubic
                // qmllint enable
            }
        }

        // Squares the top corners: the body hangs from the top edge of the display.
        Rectangle {
            color: "black"
            anchors.top: parent.top
            width: parent.width
            height: Math.min(parent.height, parent.radius + 1)
        }
    }
}
