import QtQuick

// The yardstick for the open notch at rest: its black body with one text redrawn once a second.
Item {
    Rectangle {
        color: "black"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 560
        height: 196

        Text {
            property int seconds: 0
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 13
            text: seconds + " s"

            Timer {
                interval: 1000
                repeat: true
                running: true
                onTriggered: parent.seconds += 1
            }
        }
    }
}
