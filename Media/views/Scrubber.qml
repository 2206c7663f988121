import QtQuick
import Orlet.Style
import Orlet.Media

// The playback position: the elapsed time, a bar in the tint that seeks where a drag ends, and
// the time left.
Item {
    id: root
    required property MediaViewModel media

    implicitHeight: bar.height

    Row {
        anchors.fill: parent
        spacing: 8

        TabularText {
            id: elapsed
            // 36 points hold minutes; an hour-long track widens it rather than cut it.
            width: Math.max(36, implicitWidth)
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            horizontalAlignment: Text.AlignLeft
            text: root.media.elapsedText
            Accessible.role: Accessible.StaticText
            Accessible.name: "Elapsed " + text
            color: Qt.rgba(1, 1, 1, 0.5)
            size: 10
            weight: Font.Medium
        }
        ThinBar {
            id: bar
            objectName: "scrubberBar"
            width: parent.width - elapsed.width - remaining.width - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            fraction: root.media.scrubberFraction
            color: root.media.tint
            Accessible.role: Accessible.Slider
            Accessible.name: "Playback position"
            onChange: (fraction, ended) => ended ? root.media.endScrubberDrag(fraction)
                                                 : root.media.dragScrubber(fraction)
        }
        TabularText {
            id: remaining
            width: Math.max(40, implicitWidth)
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            horizontalAlignment: Text.AlignRight
            text: root.media.remainingText
            Accessible.role: Accessible.StaticText
            Accessible.name: "Remaining " + text
            color: Qt.rgba(1, 1, 1, 0.5)
            size: 10
            weight: Font.Medium
        }
    }
}
