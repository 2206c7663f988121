import QtQuick
import Orlet.Style

// A thin level: a faint full-width track and a fill of `fraction` of the width in `color`.
// Changes of the fraction move the fill on a quick spring without overshoot.
Item {
    id: root
    property real fraction: 0
    property color color: "white"
    // Off for a fraction that is animated already: a spring retargeted on every frame never
    // gets going.
    property bool springs: true

    // Qt 6.4 cannot declare a property of a module's value type: a springParameters.
    readonly property var spring: Springs.of(0.15, 1.0)
    // The fill's share of the width, following the fraction on the spring.
    property real shown: Levels.fill(fraction)

    implicitHeight: 4
    height: 4

    Behavior on shown {
        enabled: root.springs
        SpringAnimation {
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.002
        }
    }

    Rectangle {
        objectName: "track"
        width: root.width
        height: root.height
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.2)
    }
    Rectangle {
        objectName: "fill"
        width: root.width * Levels.fill(root.shown)
        height: root.height
        radius: height / 2
        visible: width > 0
        color: root.color
    }
}
