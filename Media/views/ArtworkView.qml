import QtQuick
import Orlet.Style
import Orlet.Media

// Cover art in a rounded square, or a note on a faint tile without any; the playing
// application's icon may sit on its bottom trailing corner.
Item {
    id: root
    // Empty: the placeholder.
    property url artwork
    // Empty: no badge.
    property url appIcon
    property real size: 22

    implicitWidth: size
    implicitHeight: size

    RoundedImage {
        id: picture
        width: root.size
        height: root.size
        radius: root.size * 0.14
        source: root.artwork
        visible: loaded
    }

    Rectangle {
        width: root.size
        height: root.size
        radius: root.size * 0.14
        antialiasing: true
        visible: !picture.loaded
        color: Qt.rgba(1, 1, 1, 0.08)

        Symbol {
            anchors.centerIn: parent
            name: "music.note"
            size: root.size * 0.32
            color: Qt.rgba(1, 1, 1, 0.6)
        }
    }

    Image {
        visible: String(root.appIcon) !== ""
        source: root.appIcon
        width: root.size * 0.26
        height: width
        x: root.size - width + 5
        y: root.size - height + 5
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
