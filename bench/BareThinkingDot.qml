import QtQuick

// The bare window's black body with one thinking dot animating as the agent wing's do.
Item {
    Rectangle {
        color: "black"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 202
        height: 24

        Rectangle {
            id: dot
            x: 180
            y: 10
            width: 4.5
            height: 4.5
            radius: width / 2
            color: "#e8845c"
            opacity: 0.4
            transform: Translate {
                id: lift
            }

            SequentialAnimation {
                running: true
                loops: Animation.Infinite

                ParallelAnimation {
                    NumberAnimation { target: lift; property: "y"; from: 0; to: -2.5; duration: 400 }
                    NumberAnimation { target: dot; property: "opacity"; from: 0.4; to: 1; duration: 400 }
                }
                ParallelAnimation {
                    NumberAnimation { target: lift; property: "y"; from: -2.5; to: 0; duration: 400 }
                    NumberAnimation { target: dot; property: "opacity"; from: 1; to: 0.4; duration: 400 }
                }
                NumberAnimation { target: dot; property: "opacity"; to: 0.4; duration: 400 }
            }
        }
    }
}
