import QtQuick
import Orlet.Notch
import Orlet.Style

// The wings of the closed notch: what the live activity shows left and right of the camera.
Item {
    id: root
    required property int activity
    required property real notchWidth
    required property real notchHeight
    required property NotchContent content

    Row {
        id: wings
        width: parent.width
        height: root.notchHeight

        Item {
            id: leading
            objectName: "leading"
            width: (wings.width - root.notchWidth) / 2
            height: parent.height

            Loader {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: {
                    switch (root.activity) {
                    case Notch.Timer:
                        return timerLeading;
                    case Notch.Cpu:
                        return cpuLeading;
                    case Notch.Demo:
                        return demoLeading;
                    }
                    return null;
                }
            }
        }
        // The camera housing.
        Item {
            width: root.notchWidth
            height: parent.height
        }
        Item {
            id: trailing
            objectName: "trailing"
            width: (wings.width - root.notchWidth) / 2
            height: parent.height

            Loader {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: null
            }
        }
    }

    Component {
        id: timerLeading
        Symbol {
            name: "timer"
            size: 13
            weight: Font.DemiBold
            color: Colors.warn
        }
    }
    Component {
        id: cpuLeading
        Symbol {
            name: "cpu"
            size: 13
            weight: Font.DemiBold
            color: Colors.cpu
        }
    }
    Component {
        id: demoLeading
        Symbol {
            name: "sparkles"
            size: 13
            weight: Font.DemiBold
            color: Colors.orange
        }
    }
}
