import QtQuick
import Orlet.Style
import Orlet.Shelf

// One file on the shelf: its icon above its name. Hovered, it offers a remove button; a double
// click opens it, a right click offers its menu; dragged, it hands its file to whatever it is
// dropped on.
Item {
    id: tile
    required property ShelfViewModel shelf
    required property string name
    required property url url
    required property string iconName

    width: 70
    height: 72

    Accessible.role: Accessible.Button
    Accessible.name: tile.name
    Accessible.onPressAction: tile.shelf.openFile(tile.url)

    Drag.dragType: Drag.Automatic
    Drag.mimeData: tile.shelf.dragData(tile.url)
    Drag.active: dragging.active
    // The notch stays open under the drag: closing it would end the drag with its tile.
    Drag.onDragStarted: tile.shelf.dragOutStarted()
    Drag.onDragFinished: tile.shelf.dragOutFinished()
    Component.onDestruction: if (dragging.active) tile.shelf.dragOutFinished()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, hover.hovered ? 0.1 : 0.05)
    }

    Item {
        id: iconFrame
        x: 15
        y: 4
        width: 40
        height: 40
        Image {
            anchors.fill: parent
            visible: tile.shelf.hasIcon(tile.iconName)
            source: visible ? "image://orlet/file/" + tile.iconName : ""
            // qmllint disable
            sourceSize: Qt.size(40, 40)
            // qmllint enable
            fillMode: Image.PreserveAspectFit
            cache: false
        }
        Symbol {
            anchors.centerIn: parent
            visible: !tile.shelf.hasIcon(tile.iconName)
            name: "doc"
            size: 26
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }

    Text {
        x: 4
        y: 44
        width: 62
        height: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideMiddle
        text: tile.name
        color: Qt.rgba(1, 1, 1, 0.8)
        font: Fonts.system(9.5, Font.Medium)
    }

    HoverHandler {
        id: hover
    }
    DragHandler {
        id: dragging
        target: null
    }
    TapHandler {
        onDoubleTapped: tile.shelf.openFile(tile.url)
    }
    TapHandler {
        // Qt 6.4's qmllint knows no type for the button flags.
        acceptedButtons: Qt.RightButton // qmllint disable
        onTapped: tile.shelf.showTileMenu(tile.url)
    }

    Item {
        objectName: "removeButton"
        x: parent.width - width + 3
        y: -3
        width: 16
        height: 16
        visible: hover.hovered

        Accessible.role: Accessible.Button
        Accessible.name: "Remove from Shelf"
        Accessible.onPressAction: tile.shelf.removeFile(tile.url)

        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 6
            color: "black"
        }
        Symbol {
            anchors.centerIn: parent
            name: "xmark.circle.fill"
            size: 13
            color: Qt.rgba(1, 1, 1, 0.85)
        }
        TapHandler {
            onTapped: tile.shelf.removeFile(tile.url)
        }
    }
}
