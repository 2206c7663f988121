pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.Shelf

// The shelf tab: a header with the two sections and "Clear", then the files on the shelf (or
// where to drop them) or the clipboard history.
Item {
    id: root
    required property ShelfViewModel shelf
    // Files are being dragged over the open notch.
    required property bool dropTargeted

    onDropTargetedChanged: if (shelf) shelf.dropTargeted = dropTargeted

    // Missing files go and the rows' times follow the clock while the tab is on screen.
    property bool watching: false
    function follow() {
        if (visible !== watching) {
            watching = visible
            watching ? shelf.appeared() : shelf.disappeared()
        }
    }
    onVisibleChanged: follow()
    Component.onCompleted: {
        shelf.dropTargeted = dropTargeted
        follow()
    }
    Component.onDestruction: if (watching) shelf.disappeared()

    Item {
        id: header
        width: parent.width
        height: 20

        Row {
            spacing: 2
            SectionTab {
                title: root.shelf.filesTitle
                name: "Files"
                section: ShelfViewModel.Files
            }
            SectionTab {
                title: root.shelf.clipboardTitle
                name: "Clipboard"
                section: ShelfViewModel.Clipboard
            }
        }

        Item {
            anchors.right: parent.right
            width: clearLabel.implicitWidth + 12
            height: parent.height
            visible: root.shelf.showsClear
            Accessible.role: Accessible.Button
            Accessible.name: clearLabel.text
            Accessible.onPressAction: root.shelf.clear()
            Text {
                id: clearLabel
                anchors.centerIn: parent
                text: "Clear"
                color: Qt.rgba(1, 1, 1, clearArea.pressed ? 0.4 : 0.6)
                font: Fonts.system(11, Font.DemiBold)
            }
            MouseArea {
                id: clearArea
                anchors.fill: parent
                onClicked: root.shelf.clear()
            }
        }
    }

    Item {
        id: content
        y: header.height + 6
        width: parent.width
        height: parent.height - y

        // Files: a dashed drop area, holding the tiles once there are some.
        SectionPage {
            section: ShelfViewModel.Files

            DashedFrame {
                anchors.fill: parent
                color: Qt.rgba(1, 1, 1, root.shelf.dropTargeted ? 0.5 : 0.2)
            }

            Row {
                anchors.centerIn: parent
                spacing: 6
                visible: root.shelf.fileCount === 0
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "tray.and.arrow.down"
                    size: 13
                    color: Qt.rgba(1, 1, 1, root.shelf.dropTargeted ? 0.9 : 0.5)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.shelf.dropText
                    color: Qt.rgba(1, 1, 1, root.shelf.dropTargeted ? 0.9 : 0.5)
                    font: Fonts.system(13)
                }
            }

            Flickable {
                id: tiles
                objectName: "tiles"
                x: 8
                width: parent.width - 16 - (send.visible ? send.width + 8 : 0)
                height: parent.height
                visible: root.shelf.fileCount > 0
                contentWidth: tileRow.width
                contentHeight: height
                // A press and move on a tile drags its file out; the wheel scrolls.
                interactive: false
                clip: true
                WheelHandler {
                    onWheel: event => tiles.contentX = ShelfViewModel.scrolled(tiles.contentX,
                        event.angleDelta.x + event.angleDelta.y, tiles.contentWidth - tiles.width)
                }
                Row {
                    id: tileRow
                    // Room above for the remove buttons of hovered tiles.
                    y: (tiles.height - 72) / 2
                    spacing: 8
                    Repeater {
                        model: root.shelf.files
                        ShelfTile {
                            shelf: root.shelf
                        }
                    }
                }
            }

            SendTile {
                id: send
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: root.shelf.fileCount > 0 && root.shelf.canSendToPhone
                shelf: root.shelf
            }
        }

        // Clipboard: the offer to turn it on, a hint, or the copied texts.
        SectionPage {
            section: ShelfViewModel.Clipboard

            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                width: parent.width - 16
                spacing: 6
                visible: !root.shelf.clipboardEnabled
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.shelf.clipboardOffText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font: Fonts.system(12)
                }
                Text {
                    text: root.shelf.turnOnText
                    color: turnOnArea.pressed ? Qt.rgba(1, 1, 1, 0.7) : "white"
                    font: Fonts.system(12, Font.DemiBold)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: root.shelf.turnOnClipboard()
                    MouseArea {
                        id: turnOnArea
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: root.shelf.turnOnClipboard()
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.shelf.clipboardNote
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font: Fonts.system(10)
                }
            }

            Text {
                anchors.centerIn: parent
                visible: root.shelf.clipboardEnabled && root.shelf.clipboardCount === 0
                text: root.shelf.clipboardEmptyText
                color: Qt.rgba(1, 1, 1, 0.5)
                font: Fonts.system(12)
            }

            Flickable {
                objectName: "rows"
                anchors.fill: parent
                visible: root.shelf.clipboardEnabled && root.shelf.clipboardCount > 0
                contentWidth: width
                contentHeight: rowColumn.height
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: rowColumn
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: root.shelf.clipboardRows
                        ClipboardRow {
                            width: rowColumn.width
                            shelf: root.shelf
                        }
                    }
                }
            }
        }
    }

    // A section's content, cross-fading with the notch's tab spring when the section changes.
    component SectionPage: Item {
        required property int section
        anchors.fill: parent
        opacity: root.shelf.section === section ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            SpringAnimation {
                spring: Springs.tab.spring
                damping: Springs.tab.damping
                epsilon: 0.01
            }
        }
    }

    component SectionTab: Rectangle {
        id: tab
        required property string title
        required property string name
        required property int section
        readonly property bool selected: root.shelf.section === section
        // 1 selected, 0 not; the fill and the title follow it on the tab spring.
        property real selectedness: selected ? 1 : 0
        Behavior on selectedness {
            SpringAnimation {
                spring: Springs.tab.spring
                damping: Springs.tab.damping
                epsilon: 0.01
            }
        }

        width: label.implicitWidth + 18
        height: label.implicitHeight + 6
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.12 * selectedness)

        Accessible.role: Accessible.PageTab
        Accessible.name: tab.name
        Accessible.selected: tab.selected
        Accessible.onPressAction: root.shelf.section = tab.section

        Text {
            id: label
            anchors.centerIn: parent
            text: tab.title
            color: Qt.rgba(1, 1, 1, 0.5 + 0.5 * tab.selectedness)
            font: Fonts.system(11, Font.DemiBold)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.shelf.section = tab.section
        }
    }
}
