import QtQuick
import Orlet.Style
import Orlet.Weather

// A severe-weather alert as the notch pops it up: the hazard's animated scene beside its title,
// when it starts (with what raised it), the advice and the place.
Item {
    id: root
    required property int kind
    required property string title
    // When it starts and the measure: "Now · 12 mm in an hour".
    required property string timing
    required property string advice
    // "" when the place is not known.
    property string place: ""
    // The scene's time at its first frame, in seconds.
    property real origin: 0
    // The notch's own height at the top of the card, which the card keeps clear.
    property real notchHeight: 0

    // Set once the card is shown, so the scene grows in.
    property bool appeared: false
    readonly property var growSpring: Springs.of(0.5, 0.7)
    readonly property color accent: WeatherAlertStyle.accent(root.kind)

    Component.onCompleted: appeared = true

    Accessible.role: Accessible.StaticText
    Accessible.name: title

    Row {
        id: row
        x: 16
        width: root.width - 32
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: root.notchHeight / 2
        spacing: 14

        Item {
            id: sceneFrame
            width: 118
            height: 88
            anchors.verticalCenter: parent.verticalCenter
            scale: root.appeared ? 1 : 0.6
            opacity: root.appeared ? 1 : 0

            Behavior on scale {
                SpringAnimation {
                    spring: root.growSpring.spring
                    damping: root.growSpring.damping
                    epsilon: 0.001
                }
            }
            Behavior on opacity {
                SpringAnimation {
                    spring: root.growSpring.spring
                    damping: root.growSpring.damping
                    epsilon: 0.001
                }
            }

            WeatherAlertScene {
                objectName: "scene"
                anchors.centerIn: parent
                width: parent.width + 2 * margin
                height: parent.height + 2 * margin
                kind: root.kind
                origin: root.origin
            }
        }

        Column {
            width: row.width - sceneFrame.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Row {
                spacing: 4
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    weight: Font.Bold
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Weather alert"
                    color: "white"
                    font: Fonts.system(11, Font.Bold)
                }
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: root.title
                color: "white"
                font: Fonts.system(19, Font.Bold)
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: root.timing
                color: root.accent
                font: Fonts.monospacedDigits(12.5, Font.DemiBold)
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: root.advice
                color: Qt.rgba(1, 1, 1, 0.65)
                font: Fonts.system(11.5)
            }
            Row {
                visible: root.place !== ""
                width: parent.width
                spacing: 3
                Symbol {
                    id: placeSymbol
                    anchors.verticalCenter: parent.verticalCenter
                    name: "location.fill"
                    size: 10.5
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - placeSymbol.width - parent.spacing)
                    elide: Text.ElideRight
                    text: root.place
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font: Fonts.system(10.5)
                }
            }
        }
    }
}
