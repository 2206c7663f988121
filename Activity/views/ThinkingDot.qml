import QtQuick
import Orlet.Activity

// One of the thinking dots: from `delay` on, every 1.2 s it rises 2.5 while brightening from
// 0.4 to full, falls back in the same 0.4 s, and rests 0.4 s.
Rectangle {
    id: dot
    property int delay: 0
    property bool running: false

    width: 4.5
    height: 4.5
    radius: width / 2
    opacity: 0.4
    transform: Translate {
        id: lift
    }

    // A dot that starts `delay` later rests until then, which is the end of its own rest: one
    // loop that begins with that part of the rest is the same, and needs no second animation.
    // The rests hold the values rather than pause: while nothing but pauses runs, Qt waits on a
    // wall-clock timer that the tests' and the gallery's animation time cannot move.
    SequentialAnimation {
        running: dot.running
        loops: Animation.Infinite

        PropertyAction { target: lift; property: "y"; value: 0 }
        PropertyAction { target: dot; property: "opacity"; value: 0.4 }
        NumberAnimation { target: dot; property: "opacity"; to: 0.4; duration: dot.delay }
        ParallelAnimation {
            NumberAnimation { target: lift; property: "y"; from: 0; to: -2.5; duration: 400 }
            NumberAnimation { target: dot; property: "opacity"; from: 0.4; to: 1; duration: 400 }
        }
        ParallelAnimation {
            NumberAnimation { target: lift; property: "y"; from: -2.5; to: 0; duration: 400 }
            NumberAnimation { target: dot; property: "opacity"; from: 1; to: 0.4; duration: 400 }
        }
        NumberAnimation { target: dot; property: "opacity"; to: 0.4; duration: 400 - dot.delay }
    }
}
