import QtQuick
import Orlet.Style
import Orlet.Weather

// What the weather tab lacks, and the one thing that mends it.
Item {
    id: root
    required property WeatherViewModel weather

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Rectangle {
            width: 96
            height: 96
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.07)
            Symbol {
                anchors.centerIn: parent
                name: "cloud.sun.fill"
                size: 34
                multicolor: true
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Text {
                // Never truncated: long failure texts wrap.
                width: Math.min(implicitWidth, root.width - 96 - 16)
                wrapMode: Text.Wrap
                text: root.weather.promptText
                color: Qt.rgba(1, 1, 1, 0.6)
                font: Fonts.system(12)
            }
            Rectangle {
                visible: root.weather.hasPromptButton
                width: label.implicitWidth + 24
                height: label.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(1, 1, 1, area.pressed ? 0.22 : 0.14)

                Accessible.role: Accessible.Button
                Accessible.name: root.weather.promptButton
                Accessible.onPressAction: root.weather.activatePrompt()

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: root.weather.promptButton
                    color: "white"
                    font: Fonts.system(12, Font.DemiBold)
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    onClicked: root.weather.activatePrompt()
                }
            }
        }
    }
}
