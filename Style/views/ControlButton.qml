import QtQuick
import Orlet.Style

// A control of the media tab or the timer: its symbol, semibold, in a square as wide as the
// symbol's size.
Item {
    id: root
    required property string symbol
    property real size: 15
    // What the control does, for screen readers.
    property string label

    signal activated

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.activated()

    Symbol {
        anchors.centerIn: parent
        name: root.symbol
        size: root.size
        weight: Font.DemiBold
        scale: area.pressed ? 0.9 : 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.activated()
    }
}
