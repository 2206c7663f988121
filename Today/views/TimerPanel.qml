pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.Today

// The focus timer: its presets while idle; the label, the time left and the controls while it
// runs or is paused.
Rectangle {
    id: panel
    required property TodayViewModel today

    implicitHeight: (presets.visible ? presets.implicitHeight : face.implicitHeight) + 20
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.06)

    Column {
        id: presets
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        visible: panel.today.timerFace === TodayViewModel.Presets

        Row {
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "timer"
                size: 11
                weight: Font.Bold
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Timer"
                color: Qt.rgba(1, 1, 1, 0.5)
                font: Fonts.system(11, Font.Bold)
            }
        }

        Grid {
            id: grid
            width: parent.width
            columns: 2
            columnSpacing: 10
            rowSpacing: 6

            Repeater {
                model: panel.today.presets
                Rectangle {
                    id: preset
                    required property int index
                    required property var modelData
                    width: (grid.width - grid.columnSpacing) / 2
                    height: presetTexts.implicitHeight + 8
                    radius: 8
                    color: Qt.rgba(1, 1, 1, presetArea.pressed ? 0.14 : 0.08)

                    Accessible.role: Accessible.Button
                    Accessible.name: preset.modelData.name
                    Accessible.onPressAction: panel.today.startPreset(preset.index)

                    Column {
                        id: presetTexts
                        anchors.centerIn: parent
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: preset.modelData.minutes
                            color: "white"
                            font: Fonts.monospacedDigits(13, Font.DemiBold)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: preset.modelData.label
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font: Fonts.system(9)
                        }
                    }
                    MouseArea {
                        id: presetArea
                        anchors.fill: parent
                        onClicked: panel.today.startPreset(preset.index)
                    }
                }
            }
        }
    }

    Column {
        id: face
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        visible: !presets.visible

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.today.timerTitle
            color: Colors.warn
            font: panel.today.timerTitleFont
        }
        CountdownLayerView {
            anchors.horizontalCenter: parent.horizontalCenter
            countdown: panel.today.countdown
            size: 30
            color: "white"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 18
            ControlButton {
                anchors.verticalCenter: parent.verticalCenter
                symbol: panel.today.toggleSymbol
                size: 14
                label: panel.today.toggleName
                onActivated: panel.today.toggleTimer()
            }
            ControlButton {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "plus"
                size: 13
                label: "Add a minute"
                onActivated: panel.today.addMinute()
            }
            ControlButton {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                label: "Stop timer"
                onActivated: panel.today.stopTimer()
            }
        }
    }
}
