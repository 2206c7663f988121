import QtQuick
import Orlet.Style
import Orlet.Activity

// The agent live activity's left wing: the featured activity's application icon and, when
// others run beside it, how many.
Item {
    id: root
    required property AgentWingModel agent

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        visible: root.agent.present
        spacing: 4

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            appId: root.agent.iconID
            size: 20
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.agent.othersText !== ""
            text: root.agent.othersText
            color: Qt.rgba(1, 1, 1, 0.7)
            font: Fonts.monospacedDigits(9.5, Font.Bold)
        }
    }
}
