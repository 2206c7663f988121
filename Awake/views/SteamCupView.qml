import QtQuick
import Orlet.Style
import Orlet.Awake

// The keep-awake wing: an amber cup with three wisps of steam rising over it while it
// animates.
Item {
    id: root
    property bool animating: true

    implicitWidth: 22
    implicitHeight: 22
    Accessible.role: Accessible.Graphic
    Accessible.name: "Keep awake"

    Item {
        width: 15
        height: 15
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom

        Symbol {
            anchors.centerIn: parent
            name: "cup.and.saucer.fill"
            size: 12
            weight: Font.DemiBold
            color: Colors.amber
        }
    }

    SteamWisps {
        anchors.fill: parent
        animating: root.animating
        color: Colors.amber
    }
}
