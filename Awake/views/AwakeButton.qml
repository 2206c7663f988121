import QtQuick
import Orlet.Style
import Orlet.Awake

// The open notch's cup: a click keeps the machine awake until turned off, or stops keeping it.
Item {
    id: root
    required property AwakeButtonModel awake

    implicitWidth: cup.implicitWidth
    implicitHeight: 22

    Symbol {
        id: cup
        objectName: "awakeCup"
        anchors.centerIn: parent
        name: root.awake.symbol
        size: 12
        weight: Font.DemiBold
        color: root.awake.color
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // Qt 6.4's qmllint has no type for the button flags.
        acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable
        onClicked: mouse => mouse.button === Qt.RightButton ? root.awake.showMenu() : root.awake.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Keep awake")
        Accessible.description: root.awake.help
        Accessible.onPressAction: root.awake.toggle()
    }
    HoverHelp {
        objectName: "awakeHelp"
        anchors.top: parent.bottom
        anchors.topMargin: 6
        anchors.right: parent.right
        text: root.awake.help
        shown: area.containsMouse
    }
}
