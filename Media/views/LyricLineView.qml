import QtQuick
import Orlet.Style

// The lyric line of what plays: why there is none ("Finding lyrics…"), or the current synced
// line, shrinking to three quarters of its size before it is cut. A new line rises in as the
// old one rises out; the line's identity is its index, so a repeated text still moves.
Item {
    id: root
    // Why there is no line; "" while synced or off.
    required property string stateText
    // The current synced line and its index (-1 for none).
    required property string line
    required property int lineIndex
    property font font: Fonts.system(12.5, Font.DemiBold)
    property color color: "white"
    property int alignment: Text.AlignHCenter

    // The index whose line is on show.
    property int shownIndex: -1

    implicitHeight: 20
    clip: true

    Component.onCompleted: {
        shownIndex = lineIndex
        current.text = line
    }
    // The index and the text change together; they are read once both have.
    onLineIndexChanged: Qt.callLater(root.follow)
    onLineChanged: Qt.callLater(root.follow)

    function follow() {
        if (lineIndex !== shownIndex) {
            leaving.text = current.text
            shownIndex = lineIndex
            change.restart()
        }
        current.text = line
    }

    Text {
        anchors.fill: parent
        visible: root.stateText !== ""
        text: root.stateText
        color: Qt.rgba(1, 1, 1, 0.4)
        font: Fonts.system(11)
        horizontalAlignment: root.alignment
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Item {
        id: lines
        anchors.fill: parent
        visible: root.stateText === ""

        Text {
            id: leaving
            width: parent.width
            height: parent.height
            opacity: 0
            font: root.font
            color: root.color
            horizontalAlignment: root.alignment
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Math.floor(root.font.pointSize * 0.75)
            elide: Text.ElideRight
        }
        Text {
            id: current
            width: parent.width
            height: parent.height
            font: root.font
            color: root.color
            horizontalAlignment: root.alignment
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Math.floor(root.font.pointSize * 0.75)
            elide: Text.ElideRight
        }
    }

    readonly property var spring: Springs.of(0.28, 0.9)

    ParallelAnimation {
        id: change
        SpringAnimation {
            target: current
            property: "y"
            from: root.height / 2
            to: 0
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.25
        }
        SpringAnimation {
            target: current
            property: "opacity"
            from: 0
            to: 1
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.01
        }
        SpringAnimation {
            target: leaving
            property: "y"
            from: 0
            to: -root.height / 2
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.25
        }
        SpringAnimation {
            target: leaving
            property: "opacity"
            from: 1
            to: 0
            spring: root.spring.spring
            damping: root.spring.damping
            epsilon: 0.01
        }
    }
}
