pragma ComponentBehavior: Bound

import QtQuick
import Orlet.System

// One small bar per processor, as high and as opaque as it is busy.
Row {
    id: root
    // The monitor's CoreLoadModel: a model of the system library, unknown to QML by name.
    required property var cores
    property color color: "white"

    height: 11
    spacing: 2

    Repeater {
        model: root.cores
        Rectangle {
            required property real load
            y: root.height - height
            width: 3
            height: SystemTabFormat.coreBarHeight(load)
            radius: 1
            color: root.color
            opacity: SystemTabFormat.coreBarOpacity(load)
        }
    }
}
