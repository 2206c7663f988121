import QtQuick
import Orlet.Style
import Orlet.Shelf

// Sends to the paired phone: a click sends every file on the shelf; files dropped on it are sent
// without joining the shelf (this drop area takes the drop before the notch's own).
Item {
    id: tile
    required property ShelfViewModel shelf

    width: 76
    height: 72

    Accessible.role: Accessible.Button
    Accessible.name: "Send to Phone"
    Accessible.onPressAction: tile.shelf.sendAllToPhone()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, drops.containsDrag || hover.hovered ? 0.1 : 0.05)
    }

    Rectangle {
        x: 18
        y: 4
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.1)
        Symbol {
            anchors.centerIn: parent
            name: "dot.radiowaves.left.and.right"
            size: 16
            weight: Font.DemiBold
        }
    }

    Text {
        x: 0
        y: 44
        width: parent.width
        height: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Send to Phone"
        color: Qt.rgba(1, 1, 1, 0.8)
        font: Fonts.system(9.5, Font.Medium)
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: tile.shelf.sendAllToPhone()
    }
    DropArea {
        id: drops
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            tile.shelf.sendDroppedToPhone(drop.urls);
            drop.accept(Qt.CopyAction);
        }
    }
}
