import QtQuick
import Orlet.Style

// Memory pressure in one word on a capsule of its colour.
Rectangle {
    id: root
    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Memory pressure " + text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font: Fonts.system(8.5, Font.Bold)
    }
}
