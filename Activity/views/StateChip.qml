import QtQuick
import Orlet.Style
import Orlet.Activity

// An activity's state in a word on a faint capsule of the state's colour: "NEEDS YOU".
Rectangle {
    id: root
    required property int activityState

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: StateChipStyle.backgroundOf(activityState)

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        anchors.centerIn: parent
        text: StateChipStyle.labelOf(root.activityState)
        color: StateChipStyle.colorOf(root.activityState)
        font: StateChipStyle.font()
    }
}
