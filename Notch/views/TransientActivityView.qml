import QtQuick
import Orlet.Notch
import Orlet.Style
import Orlet.Weather

// A pop-up on the closed notch: an icon in the wing left of the camera and its value in the wing
// right of it; a weather alert fills the grown notch with its card instead.
Item {
    id: root
    required property TransientViewModel activity
    // The camera housing: the gap between the wings, and the height of their row.
    required property real notchWidth
    required property real notchHeight

    readonly property int kind: activity.kind
    readonly property bool isWeather: kind === TransientViewModel.Weather
    // The charging bar's fill: from empty to the battery level each time a charging pop-up
    // appears.
    property real chargeFill: 0
    // Each side of the camera.
    readonly property real sideWidth: Math.max(0, (width - notchWidth) / 2)

    Accessible.role: Accessible.StaticText
    Accessible.name: isWeather ? activity.title : activity.text

    function fillCharge() {
        chargeFill = 0;
        if (kind === TransientViewModel.Charging)
            chargeFillAnimation.restart();
        else
            chargeFillAnimation.stop();
    }
    Component.onCompleted: fillCharge()
    onKindChanged: fillCharge()

    // Held empty for 0.15 s, then the standard ease-out over 0.9 s: one curve over 1.05 s, as a
    // PauseAnimation would wait on a timer of its own instead of the animation frames.
    NumberAnimation {
        id: chargeFillAnimation
        target: root
        property: "chargeFill"
        from: 0
        to: root.activity.level
        duration: 1050
        // qmllint disable
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.047619, 0, 0.095238, 0, 0.142857, 0,
                             0.142857, 0, 0.642857, 1, 1, 1]
        // qmllint enable
    }


    Loader {
        anchors.fill: parent
        active: root.isWeather
        sourceComponent: card
    }
    Component {
        id: card
        // The card is made only for a weather alert; it reads the view's ids from its component.
        // qmllint disable unqualified
        WeatherAlertCard {
            kind: root.activity.weatherKind
            title: root.activity.title
            timing: root.activity.timing
            advice: root.activity.advice
            place: root.activity.place
            origin: root.activity.sceneOrigin
            notchHeight: root.notchHeight
        }
        // qmllint enable unqualified
    }

    // Left of the camera: the icon.
    Item {
        id: leading
        visible: !root.isWeather && root.kind !== TransientViewModel.None
        x: 12
        width: Math.max(0, root.sideWidth - 12)
        height: root.notchHeight

        // A level's icon, 22 wide; a new icon takes the old one's place with a quick fade.
        Item {
            id: levelIcon
            visible: root.kind === TransientViewModel.Level
            width: 22
            height: parent.height

            readonly property string wanted: root.activity.symbol
            property string shown: ""
            property string leaving: ""
            Component.onCompleted: shown = wanted
            onWantedChanged: {
                if (wanted === shown)
                    return;
                leaving = shown;
                shown = wanted;
                if (leaving !== "")
                    swap.restart();
            }

            Symbol {
                id: leavingSymbol
                anchors.centerIn: parent
                name: levelIcon.leaving
                size: 13
                weight: Font.DemiBold
                color: root.activity.symbolColor
                opacity: 0
            }
            Symbol {
                id: shownSymbol
                anchors.centerIn: parent
                name: levelIcon.shown
                size: 13
                weight: Font.DemiBold
                color: root.activity.symbolColor
            }
            ParallelAnimation {
                id: swap
                NumberAnimation {
                    target: leavingSymbol
                    properties: "opacity"
                    from: 1
                    to: 0
                    duration: 160
                }
                NumberAnimation {
                    target: leavingSymbol
                    properties: "scale"
                    from: 1
                    to: 0.6
                    duration: 160
                }
                NumberAnimation {
                    target: shownSymbol
                    properties: "opacity"
                    from: 0
                    to: 1
                    duration: 160
                }
                NumberAnimation {
                    target: shownSymbol
                    properties: "scale"
                    from: 0.6
                    to: 1
                    duration: 160
                }
            }
        }

        // Charging, an alert, headphones: the case's icon in its colour.
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.Charging
                     || root.kind === TransientViewModel.Alert
                     || root.kind === TransientViewModel.Headphones
            name: visible ? root.activity.symbol : ""
            size: 13
            weight: root.kind === TransientViewModel.Charging ? Font.Bold : Font.DemiBold
            color: root.activity.symbolColor
        }

        // A notice: the application's icon.
        AppIcon {
            objectName: "appIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.App
            appId: root.activity.iconID
            size: 20
        }
    }

    // Right of the camera: the value.
    Item {
        id: trailing
        visible: leading.visible
        x: root.width - root.sideWidth
        width: Math.max(0, root.sideWidth - 12)
        height: root.notchHeight

        // A level: its bar and its percentage (or "Off").
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.Level
            spacing: 8
            LevelBar {
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                fraction: root.activity.level
                color: root.activity.levelColor
            }
            ValueText {
                width: Math.max(34, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: root.activity.text
                color: root.activity.textColor
            }
        }

        // Charging: the bar filling up to the battery level, and the level.
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.Charging
            spacing: 6
            LevelBar {
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                fraction: root.chargeFill
                springs: false
                color: root.activity.levelColor
            }
            ValueText {
                text: root.activity.text
                color: root.activity.textColor
            }
        }

        // An alert: its text, a little smaller when it is long.
        FittedText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.Alert
            width: Math.min(naturalWidth, parent.width)
            horizontalAlignment: Text.AlignRight
            text: root.activity.text
            color: root.activity.textColor
            points: 11
            weight: Font.DemiBold
            monospacedDigits: true
            minimumScale: 0.8
        }

        // Headphones: their battery summary.
        ValueText {
            anchors.right: parent.right
            visible: root.kind === TransientViewModel.Headphones
            text: root.activity.text
            color: root.activity.textColor
        }

        // A notice: its symbol and text in the tone's colour.
        Row {
            id: notice
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === TransientViewModel.App
            spacing: 5
            Symbol {
                id: noticeSymbol
                anchors.verticalCenter: parent.verticalCenter
                name: notice.visible ? root.activity.textSymbol : ""
                size: 11
                weight: Font.Bold
                color: root.activity.textColor
            }
            FittedText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(naturalWidth, Math.max(0, trailing.width - noticeSymbol.width
                                                          - notice.spacing))
                text: root.activity.text
                color: root.activity.textColor
                points: 11
                weight: Font.DemiBold
                monospacedDigits: true
                minimumScale: 0.75
            }
        }
    }

    // The trailing side's text: 11 points, semibold, monospaced digits, one line.
    component ValueText: Text {
        anchors.verticalCenter: parent.verticalCenter
        font: Fonts.monospacedDigits(11, Font.DemiBold)
        maximumLineCount: 1
    }
}
