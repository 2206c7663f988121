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
            width: 36
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            horizontalAlignment: Text.AlignLeft
            text: root.media.elapsedText
            color: Qt.rgba(1, 1, 1, 0.5)
            size: 10
            weight: Font.Medium
        }
        ThinBar {
            id: bar
            objectName: "scrubberBar"
            width: parent.width - 36 - 40 - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            fraction: root.media.scrubberFraction
            color: root.media.tint
            Accessible.role: Accessible.Slider
            Accessible.name: "Playback position"
            onChange: (fraction, ended) => ended ? root.media.endScrubberDrag(fraction)
                                                 : root.media.dragScrubber(fraction)
        }
        TabularText {
            width: 40
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            horizontalAlignment: Text.AlignRight
            text: root.media.remainingText
            color: Qt.rgba(1, 1, 1, 0.5)
            size: 10
            weight: Font.Medium
        }
    }
}
