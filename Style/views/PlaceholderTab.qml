import QtQuick
import Orlet.Style

// What a tab shows when it has nothing to display: a tile with a symbol, a title and a detail.
Item {
    id: root
    required property string symbol
    required property string title
    required property string detail

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight

    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Rectangle {
            width: 96
            height: 96
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.07)

            Symbol {
                anchors.centerIn: parent
                name: root.symbol
                size: 34
                weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                text: root.title
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: "white"
                font: Fonts.system(17, Font.DemiBold)
            }
            Text {
                text: root.detail
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Qt.rgba(1, 1, 1, 0.55)
                font: Fonts.system(12)
            }
        }
    }
}
