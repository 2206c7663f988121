import QtQuick
import Orlet.Style
import Orlet.Media

// Turns the lyrics on and off: a filled bubble in the tint while on, a faint outline while off.
Item {
    id: root
    required property MediaViewModel media

    implicitWidth: 26
    implicitHeight: 26

    Accessible.role: Accessible.CheckBox
    Accessible.name: "Show lyrics"
    Accessible.checkable: true
    Accessible.checked: media.lyricsEnabled
    Accessible.onPressAction: media.toggleLyrics()

    Symbol {
        anchors.centerIn: parent
        name: root.media.lyricsSymbol
        size: 13
        weight: Font.DemiBold
        color: root.media.lyricsColor
        scale: area.pressed ? 0.9 : 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.media.toggleLyrics()
    }
}
