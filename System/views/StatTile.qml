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
    // Items the tile places: drawn instead of the detail text, beside the title, under all.
    property alias detailContent: detailSlot.data
    property alias accessory: accessorySlot.data
    property alias graph: graphSlot.data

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
            height: Math.max(titleText.implicitHeight, accessorySlot.height)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                color: Qt.rgba(1, 1, 1, 0.5)
                font: SystemTabFormat.titleFont()
            }
            Row {
                id: accessorySlot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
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
                visible: detailSlot.children.length === 0
                text: root.detail
                color: Qt.rgba(1, 1, 1, 0.45)
                font: Fonts.system(10, Font.Medium)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: detailSlot
                anchors.bottom: parent.bottom
            }
        }
        Column {
            id: graphSlot
            width: parent.width
        }
    }
}
