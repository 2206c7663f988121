import QtQuick
import Orlet.Style

// One coming hour: its label, condition, temperature and, from 20 %, the chance of rain.
Column {
    id: cell
    required property string label
    required property string symbol
    required property string temperature
    required property string precipitation

    spacing: 2

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: cell.label
        color: Qt.rgba(1, 1, 1, 0.5)
        font: Fonts.system(10, Font.Medium)
    }
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 20
        height: 20
        Symbol {
            anchors.centerIn: parent
            name: cell.symbol
            size: 17
            multicolor: true
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: cell.temperature
        color: "white"
        font: Fonts.system(12, Font.DemiBold)
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: cell.precipitation
        color: Colors.cpu
        font: Fonts.system(9.5, Font.DemiBold)
    }
}
