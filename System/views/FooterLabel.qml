import QtQuick
import Orlet.Style

// A footer figure with its symbol close beside it.
Row {
    id: root
    required property string symbol
    required property string text

    spacing: 2
    Accessible.role: Accessible.StaticText

    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        size: 9
        weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.6)
    }
    TabularText {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: Qt.rgba(1, 1, 1, 0.6)
        size: 11
        weight: Font.Medium
    }
}
