import QtQuick
import Orlet.Style
import Orlet.Shelf

// One copied text: the text on one line and how long ago it was copied, or "Copied" just after
// a click copied it back.
Item {
    id: row
    required property ShelfViewModel shelf
    required property string entryId
    required property string text
    required property string line
    required property string stamp
    required property bool copied

    height: 22

    Accessible.role: Accessible.Button
    Accessible.name: row.text
    Accessible.onPressAction: row.shelf.copyEntry(row.entryId)

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.06)
        visible: hover.hovered
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: stampText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
        text: row.line
        color: Qt.rgba(1, 1, 1, 0.85)
        font: Fonts.system(11.5)
    }
    Text {
        id: stampText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.stamp
        color: row.copied ? Colors.memory : Qt.rgba(1, 1, 1, 0.35)
        font: Fonts.monospacedDigits(10)
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: row.shelf.copyEntry(row.entryId)
    }
    TapHandler {
        // Qt 6.4's qmllint knows no type for the button flags.
        acceptedButtons: Qt.RightButton // qmllint disable
        onTapped: row.shelf.showRowMenu(row.entryId)
    }
}
