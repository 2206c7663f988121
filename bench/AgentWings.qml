import QtQuick
import Orlet.Activity

// The closed notch's body with the agent wings, as the notch places them: the leading wing
// inset 12, the camera's width clear, the trailing wing inset 14.
Item {
    id: root
    required property AgentWingModel agent

    Rectangle {
        color: "black"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 12 + 60 + 190 + 60 + 14
        height: 32

        AgentLeading {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            agent: root.agent
        }
        AgentTrailing {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            agent: root.agent
        }
    }
}
