pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.Activity

// One activity on its card: the application's colour mark and icon, title, subtitle and state,
// the detail line and progress; at the right, how long it runs and its action buttons, or, once
// finished, its run time and a button that dismisses it.
Rectangle {
    id: root
    required property ActivityTabModel tab
    required property string rowID
    required property string title
    required property string subtitle
    required property string detail
    required property int activityState
    required property bool isActive
    required property bool hasProgress
    required property real progress
    required property var startedAt
    required property string runTime
    required property var actionIDs
    required property var actionTitles
    required property bool canAct
    required property color itemColor
    required property color background
    required property bool hasBorder
    required property color borderColor
    required property bool hasCapsule
    required property color capsuleColor
    required property real iconOpacity
    required property real titleOpacity
    required property string iconID

    implicitHeight: Math.max(leading.height, middle.height, trailing.height) + 12
    radius: 10
    color: background

    // The waiting row's border, inside the card.
    Rectangle {
        anchors.fill: parent
        visible: root.hasBorder
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: root.borderColor
    }

    // The colour mark sits 4 points closer to the icon than the row's spacing.
    Row {
        id: leading
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasCapsule
            width: 3
            height: 24
            radius: 1.5
            color: root.capsuleColor
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            appId: root.iconID
            size: 26
            opacity: root.iconOpacity
        }
    }

    Column {
        id: middle
        anchors.left: leading.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            width: parent.width
            spacing: 6

            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - chip.width - parent.spacing)
                text: root.title
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, root.titleOpacity)
                font: Fonts.system(12.5, Font.DemiBold)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.subtitle !== ""
                width: Math.max(0, Math.min(implicitWidth, parent.width - titleText.width - chip.width - 2 * parent.spacing))
                text: root.subtitle
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.45)
                font: Fonts.system(11)
            }
            StateChip {
                id: chip
                anchors.verticalCenter: parent.verticalCenter
                activityState: root.activityState
            }
        }
        Text {
            width: parent.width
            text: root.detail
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: Qt.rgba(1, 1, 1, 0.55)
            font: Fonts.monospacedDigits(11)
        }
        LevelBar {
            visible: root.isActive && root.hasProgress
            width: Math.min(260, parent.width)
            fraction: root.progress
            color: root.itemColor
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        ElapsedText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isActive
            tab: root.tab
            startedAt: root.startedAt
        }
        Repeater {
            model: root.isActive && root.canAct ? root.actionTitles : []

            Rectangle {
                id: action
                required property int index
                required property string modelData

                anchors.verticalCenter: parent.verticalCenter
                width: actionLabel.implicitWidth + 18
                height: actionLabel.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.14)

                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Accessible.onPressAction: root.tab.act(root.rowID, root.actionIDs[action.index])

                Text {
                    id: actionLabel
                    anchors.centerIn: parent
                    text: action.modelData
                    color: "white"
                    font: Fonts.system(11, Font.DemiBold)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.tab.act(root.rowID, root.actionIDs[action.index])
                }
            }
        }
        TabularText {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.isActive
            text: root.runTime
            size: 10.5
            weight: Font.Normal
            color: Qt.rgba(1, 1, 1, 0.35)
        }
        Item {
            objectName: "dismiss"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.isActive
            width: 16
            height: 16

            Accessible.role: Accessible.Button
            Accessible.name: "Dismiss"
            Accessible.onPressAction: root.tab.dismiss(root.rowID)

            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 9
                weight: Font.Bold
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.tab.dismiss(root.rowID)
            }
        }
    }
}
