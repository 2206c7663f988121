import QtQuick
import Orlet.Style
import Orlet.Activity

// The agent live activity's right wing, against its trailing edge: "Needs you" with a pulse
// while the featured activity waits for the user, thinking dots while it runs without a
// progress value, else a ring with the percentage.
Item {
    id: root
    required property AgentWingModel agent
    // False stops the pulse and the dots, e.g. while the open notch covers the wing.
    property bool animating: true

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    Row {
        id: content
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        Row {
            visible: root.agent.trailing === AgentWingModel.NeedsYou
            spacing: 5

            PulseDot {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                color: Colors.amber
                animating: root.animating
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Needs you"
                color: Colors.amber
                font: Fonts.system(10.5, Font.DemiBold)
            }
        }
        ThinkingDots {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.agent.trailing === AgentWingModel.Thinking
            width: 22
            height: 10
            color: root.agent.itemColor
            animating: root.animating
        }
        Row {
            visible: root.agent.trailing === AgentWingModel.Progress
            spacing: 5

            ProgressRing {
                anchors.verticalCenter: parent.verticalCenter
                progress: root.agent.progress
                color: root.agent.itemColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.agent.percentText
                color: Qt.rgba(1, 1, 1, 0.85)
                font: Fonts.monospacedDigits(11, Font.DemiBold)
            }
        }
    }
}
