import QtQuick
import Orlet.Style

// A control's help text, shown under it after the pointer has rested on it for a moment.
// It lives inside the notch: a tooltip window of its own would fall outside the notch's input
// shape and flicker as the pointer crossed it.
Rectangle {
    id: root
    property string text
    property bool shown: false

    width: label.implicitWidth + 16
    height: label.implicitHeight + 8
    radius: 6
    color: Qt.rgba(0.17, 0.17, 0.18, 0.96)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        SequentialAnimation {
            PauseAnimation {
                duration: root.shown ? 600 : 0
            }
            NumberAnimation {
                duration: 120
            }
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: "white"
        font: Fonts.system(11)
    }
}
