import QtQuick
import Orlet.Activity

// A dot with a ring that keeps swelling out of it and fading: something waits for the user.
// Runs only while shown.
Item {
    id: root
    property color color: "white"
    property bool animating: true

    implicitWidth: 12
    implicitHeight: 12

    PulseDotPainter {
        anchors.fill: parent
        color: root.color
        animating: root.animating
    }
}
