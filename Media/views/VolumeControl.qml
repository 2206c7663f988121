import QtQuick
import Orlet.Style
import Orlet.Media

// The output's volume: its speaker and a bar that sets it while dragged; nothing without an
// output.
Row {
    id: root
    required property MediaViewModel media

    visible: media.hasVolume
    spacing: 6

    Item {
        width: 18
        height: 14
        anchors.verticalCenter: parent.verticalCenter
        Symbol {
            anchors.centerIn: parent
            name: root.media.volumeSymbol
            size: 11
            weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.6)
        }
    }
    ThinBar {
        objectName: "volumeBar"
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        fraction: root.media.volume
        color: root.media.tint
        springs: true
        Accessible.role: Accessible.Slider
        Accessible.name: "Volume"
        onChange: fraction => root.media.setVolume(fraction)
    }
}
