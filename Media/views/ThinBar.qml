import QtQuick
import Orlet.Style

// A thin bar that can be dragged: a faint track and a fill of `fraction` of the width, in a
// 14-point touch area. Pressing and moving report the pointer's share of the width at once; the
// release reports it once more as the end.
Item {
    id: root
    property real fraction: 0
    property color color: "white"
    property real trackHeight: 4
    // Off for a value that jumps on its own beat (the playback position).
    property bool springs: false
    readonly property alias pressed: area.pressed

    // A share of the width (not clamped: the receiver keeps it within 0…1) and whether the drag
    // ended with it.
    signal change(real fraction, bool ended)

    implicitHeight: 14
    height: 14

    readonly property var spring: Springs.of(0.15, 1.0)
    property real shown: Levels.fill(fraction)
    Behavior on shown {
        // A bar under the pointer follows it without lagging.
        enabled: root.springs && !area.pressed
        SpringAnimation {
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.002
        }
    }

    Rectangle {
        objectName: "track"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: root.trackHeight
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.18)
    }
    Rectangle {
        objectName: "fill"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width * Levels.fill(root.shown)
        height: root.trackHeight
        radius: height / 2
        visible: width > 0
        color: root.color
    }

    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => root.change(mouse.x / root.width, false)
        onPositionChanged: mouse => root.change(mouse.x / root.width, false)
        onReleased: mouse => root.change(mouse.x / root.width, true)
    }
}
