pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Notch
import Orlet.Style

// One notch: the body hanging from the top edge of the display, sized and shaped by the model
// with the spring of its latest change, and inside it the open notch, a pop-up or the wings.
Item {
    id: root
    required property NotchViewModel notch
    required property NotchContent content
    // What the body shows, as slots that fade in and out: made for this view from `notch`.
    required property NotchContentSlots contentSlots

    // The drawn size of the body, ears excluded, following the model on its spring.
    Item {
        id: body
        objectName: "body"
        visible: false
        width: root.notch.bodyWidth
        height: root.notch.bodyHeight
        property real topRadius: root.notch.topRadius
        property real bottomRadius: root.notch.bottomRadius
        readonly property springParameters spring: NotchSprings.of(root.notch.animation)

        Behavior on width {
            SpringAnimation {
                spring: body.spring.spring
                damping: body.spring.damping
                epsilon: 0.25
            }
        }
        Behavior on height {
            SpringAnimation {
                spring: body.spring.spring
                damping: body.spring.damping
                epsilon: 0.25
            }
        }
        Behavior on topRadius {
            SpringAnimation {
                spring: body.spring.spring
                damping: body.spring.damping
                epsilon: 0.05
            }
        }
        Behavior on bottomRadius {
            SpringAnimation {
                spring: body.spring.spring
                damping: body.spring.damping
                epsilon: 0.05
            }
        }
    }

    NotchBackground {
        id: background
        objectName: "background"
        x: frame.x - padding
        y: -padding
        width: bodyWidth + 2 * padding
        height: bodyHeight + 2 * padding
        bodyWidth: frame.width
        bodyHeight: frame.height
        topRadius: body.topRadius
        bottomRadius: body.bottomRadius
        open: root.notch.expanded
        blackTop: root.notch.notchHeight
        surface: root.content.surface
        edge: root.content.edge
        surfaceTint: root.content.surfaceTint
        mediaGlow: root.content.glowTint(root.notch.expanded, root.notch.selectedTab, root.content.musicTint)

        // A tap anywhere on the body opens the notch; a right click offers the application's menu.
        MouseArea {
            anchors.fill: parent
            containmentMask: background.hitShape
            // Qt 6.4's qmllint has no type for the button flags.
            acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable
            onClicked: mouse => mouse.button === Qt.RightButton ? root.content.showMenu() : root.notch.expand()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Notch")
            Accessible.onPressAction: root.notch.expand()
        }
    }

    // The body's frame, ears included; what shows inside is cut to it.
    Item {
        id: frame
        objectName: "frame"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: body.width + 2 * body.topRadius
        height: body.height
        clip: true

        Item {
            id: contentArea
            x: root.notch.topRadius
            width: parent.width - 2 * root.notch.topRadius
            height: parent.height

            Repeater {
                model: root.contentSlots

                delegate: Item {
                    id: slot
                    required property string key
                    required property int kind
                    required property bool leaving
                    required property TransientViewModel popup
                    required property int liveActivity
                    required property int fadeInMs
                    required property int fadeOutMs

                    objectName: "slot-" + key
                    width: contentArea.width
                    height: contentArea.height
                    opacity: 0
                    // The open notch grows in from 0.92 of its size, anchored at the top.
                    transformOrigin: Item.Top
                    scale: kind === NotchContentSlots.Expanded ? 0.92 : 1

                    Component.onCompleted: (kind === NotchContentSlots.Expanded ? growIn : fadeIn).start()
                    onLeavingChanged: {
                        growIn.stop();
                        fadeIn.stop();
                        fadeOut.stop();
                        (leaving ? fadeOut : fadeIn).start();
                    }

                    SequentialAnimation {
                        id: growIn
                        PauseAnimation {
                            duration: 80
                        }
                        ParallelAnimation {
                            SpringAnimation {
                                target: slot
                                properties: "opacity,scale"
                                to: 1
                                spring: Springs.open.spring
                                damping: Springs.open.damping
                                epsilon: 0.005
                            }
                        }
                    }
                    NumberAnimation {
                        id: fadeIn
                        target: slot
                        property: "opacity"
                        to: 1
                        duration: slot.fadeInMs
                        // qmllint disable
                        easing.type: Easing.InOutQuad
                        // qmllint enable
                    }
                    SequentialAnimation {
                        id: fadeOut
                        onFinished: root.contentSlots.faded(slot.key)
                        NumberAnimation {
                            target: slot
                            property: "opacity"
                            to: 0
                            duration: slot.fadeOutMs
                            // qmllint disable
                            easing.type: slot.kind === NotchContentSlots.Expanded ? Easing.OutQuad : Easing.InOutQuad
                            // qmllint enable
                        }
                    }

                    // Made for the open notch's slot alone: its tabs hold live views.
                    Repeater {
                        model: slot.kind === NotchContentSlots.Expanded ? 1 : 0
                        delegate: ExpandedNotchView {
                            width: slot.width
                            height: slot.height
                            notch: root.notch
                            content: root.content
                        }
                    }
                    TransientActivityView {
                        anchors.fill: parent
                        visible: slot.kind === NotchContentSlots.Transient
                        activity: slot.popup
                        notchWidth: root.notch.notchWidth
                        notchHeight: root.notch.notchHeight
                    }
                    LiveActivityView {
                        anchors.fill: parent
                        visible: slot.kind === NotchContentSlots.Live
                        activity: slot.liveActivity
                        notchWidth: root.notch.notchWidth
                        notchHeight: root.notch.notchHeight
                        content: root.content
                    }
                }
            }
        }
    }
}
