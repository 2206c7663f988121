import QtQuick
import Orlet.Style
import Orlet.System

// One statistic: its title (and an accessory beside it), the big number, a detail line and a
// small graph, on a faint rounded card.
Rectangle {
    id: root
    required property string title
    required property string value
    property string detail: ""
    // Drawn instead of the detail text, when set.
    property Component detailContent: null
    property Component accessory: null
    property Component graph: null

    implicitHeight: column.implicitHeight + 18
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.06)
    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value + (detail.length > 0 ? ", " + detail : "")

    Column {
        id: column
        x: 9
        y: 9
        width: root.width - 18
        spacing: 3

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, accessoryLoader.height)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                color: Qt.rgba(1, 1, 1, 0.5)
                font: SystemTabFormat.titleFont()
            }
            Loader {
                id: accessoryLoader
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.accessory
            }
        }
        FittedText {
            width: parent.width
            text: root.value
            color: "white"
            points: 19
            weight: Font.DemiBold
            minimumScale: 0.7
            monospacedDigits: true
        }
        Item {
            width: parent.width
            height: 12
            clip: true
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: root.detailContent === null
                text: root.detail
                color: Qt.rgba(1, 1, 1, 0.45)
                font: Fonts.system(10, Font.Medium)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Loader {
                anchors.bottom: parent.bottom
                sourceComponent: root.detailContent
            }
        }
        Loader {
            width: parent.width
            sourceComponent: root.graph
        }
    }
}
