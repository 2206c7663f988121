pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.Today

// The today tab: the next meetings of today, or what keeps them from showing, beside the focus
// timer's panel.
Item {
    id: root
    required property TodayViewModel today

    // The rows' relative times follow a minute beat only while the tab is on screen.
    property bool watching: false
    function follow() {
        if (visible !== watching) {
            watching = visible
            watching ? today.appeared() : today.disappeared()
        }
    }
    onVisibleChanged: follow()
    Component.onCompleted: follow()
    Component.onDestruction: if (watching) today.disappeared()

    Row {
        anchors.fill: parent
        spacing: 12

        Item {
            width: parent.width - panel.width - parent.spacing
            height: parent.height

            Column {
                id: meetingList
                y: 8
                width: parent.width
                spacing: 4
                visible: root.today.agenda === TodayViewModel.List
                Repeater {
                    model: root.today.meetings
                    MeetingRow {
                        width: meetingList.width
                        today: root.today
                    }
                }
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                visible: root.today.agenda === TodayViewModel.Nothing
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Nothing else today"
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font: Fonts.system(12)
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                visible: root.today.agenda === TodayViewModel.Prompt

                Text {
                    // Never truncated: a long reason wraps.
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.today.promptText
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font: Fonts.system(12)
                }
                Rectangle {
                    visible: root.today.hasPromptButton
                    width: promptLabel.implicitWidth + 24
                    height: promptLabel.implicitHeight + 10
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, promptArea.pressed ? 0.22 : 0.14)

                    Accessible.role: Accessible.Button
                    Accessible.name: root.today.promptButton
                    Accessible.onPressAction: root.today.connectCalendar()

                    Text {
                        id: promptLabel
                        anchors.centerIn: parent
                        text: root.today.promptButton
                        color: "white"
                        font: Fonts.system(12, Font.DemiBold)
                    }
                    MouseArea {
                        id: promptArea
                        anchors.fill: parent
                        onClicked: root.today.connectCalendar()
                    }
                }
            }
        }

        TimerPanel {
            id: panel
            width: 176
            anchors.verticalCenter: parent.verticalCenter
            today: root.today
        }
    }
}
