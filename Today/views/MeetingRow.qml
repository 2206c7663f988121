import QtQuick
import Orlet.Style
import Orlet.Today

// One meeting: its calendar's colour, the title, the times with how soon it starts, and a Join
// button when it has a video call.
Item {
    id: row
    required property TodayViewModel today
    required property string meetingId
    required property string title
    required property color color
    required property string times
    required property color timesColor
    required property bool hasJoinURL
    required property string joinName

    implicitHeight: Math.max(28, texts.implicitHeight, join.visible ? join.height : 0)

    Rectangle {
        id: bar
        width: 3
        height: 28
        radius: 1.5
        anchors.verticalCenter: parent.verticalCenter
        color: row.color
    }

    Column {
        id: texts
        anchors.left: bar.right
        anchors.leftMargin: 8
        anchors.right: join.visible ? join.left : parent.right
        anchors.rightMargin: join.visible ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.title
            color: "white"
            font: Fonts.system(12.5, Font.DemiBold)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.times
            color: row.timesColor
            font: Fonts.monospacedDigits(10.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        id: join
        visible: row.hasJoinURL
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: joinLabel.implicitWidth + 20
        height: joinLabel.implicitHeight + 8
        radius: height / 2
        color: row.today.joinColor
        opacity: joinArea.pressed ? 0.8 : 1

        Accessible.role: Accessible.Button
        Accessible.name: row.joinName
        Accessible.onPressAction: row.today.join(row.meetingId)

        Text {
            id: joinLabel
            anchors.centerIn: parent
            text: "Join"
            color: "white"
            font: Fonts.system(11, Font.Bold)
        }
        MouseArea {
            id: joinArea
            anchors.fill: parent
            onClicked: row.today.join(row.meetingId)
        }
    }
}
