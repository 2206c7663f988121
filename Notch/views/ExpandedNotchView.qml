pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Activity
import Orlet.Awake
import Orlet.Media
import Orlet.Notch
import Orlet.Shelf
import Orlet.Style
import Orlet.System
import Orlet.Today
import Orlet.Weather

// The open notch: a header row level with the camera (the tab bar left of it, the status item
// and the gear right of it) and the selected tab's content below.
Item {
    id: root
    required property NotchViewModel notch
    required property NotchContent content

    readonly property real tabWidth: ExpandedHeader.tabWidth(tabRepeater.count, notch.notchWidth)
    readonly property int selectedIndex: content.tabIndex(notch.selectedTab)
    readonly property real titleWidth: titleMetrics.advanceWidth
    // A file drag is over the open notch.
    readonly property bool isDropTargeted: drops.containsDrag

    // Made on each opening and gone on closing: what it shows is kept current meanwhile.
    Component.onCompleted: content.openNotchAppeared()
    Component.onDestruction: content.openNotchDisappeared()

    TextMetrics {
        id: titleMetrics
        font: Fonts.system(11, Font.DemiBold)
        text: root.selectedIndex >= 0 ? root.content.tabTitle(root.notch.selectedTab) : ""
    }

    DropArea {
        id: drops
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: root.content.fileDragEntered(root.notch)
        onDropped: drop => {
            root.content.dropFiles(drop.urls);
            drop.accept(Qt.CopyAction);
        }
    }

    Item {
        id: header
        objectName: "header"
        x: 14
        width: parent.width - 28
        height: root.notch.notchHeight

        // Behind the selected tab: the accent capsule, sliding from tab to tab.
        Rectangle {
            id: capsule
            objectName: "tabIndicator"
            visible: root.selectedIndex >= 0
            x: Math.max(0, root.selectedIndex) * (root.tabWidth + ExpandedHeader.buttonSpacing)
            anchors.verticalCenter: parent.verticalCenter
            width: root.tabWidth
            height: ExpandedHeader.buttonHeight
            radius: height / 2
            color: Qt.rgba(root.content.accent.r, root.content.accent.g, root.content.accent.b, 0.3)

            Behavior on x {
                SpringAnimation {
                    spring: Springs.tab.spring
                    damping: Springs.tab.damping
                    epsilon: 0.25
                }
            }
        }

        Row {
            id: tabBar
            objectName: "tabBar"
            anchors.verticalCenter: parent.verticalCenter
            spacing: ExpandedHeader.buttonSpacing

            Repeater {
                id: tabRepeater
                model: root.content.tabs

                delegate: Item {
                    id: tabButton
                    required property int index
                    required property int tab
                    required property string title
                    required property string symbol
                    readonly property bool selected: index === root.selectedIndex

                    objectName: "tab-" + title
                    width: root.tabWidth
                    height: ExpandedHeader.buttonHeight

                    Symbol {
                        anchors.centerIn: parent
                        name: tabButton.symbol
                        size: 12
                        weight: Font.DemiBold
                        opacity: tabButton.selected ? 1 : 0.5
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.notch.select(tabButton.tab)
                        Accessible.role: Accessible.PageTab
                        Accessible.name: tabButton.title
                        Accessible.selectable: true
                        Accessible.selected: tabButton.selected
                        Accessible.onPressAction: root.notch.select(tabButton.tab)
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            // The selected tab's title, or for a moment the level just changed.
            Item {
                id: status
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(levelRow.implicitWidth, root.titleWidth)
                height: 16

                // One title per tab, so a change of tab cross-fades the old into the new.
                Repeater {
                    id: titles
                    model: root.content.tabs

                    delegate: Text {
                        required property int tab
                        required property string title
                        readonly property bool selected: tab === root.notch.selectedTab

                        objectName: selected ? "statusTitle" : "statusTitle-" + title
                        anchors.right: status.right
                        anchors.verticalCenter: status.verticalCenter
                        text: title
                        color: "white"
                        opacity: selected && !root.notch.hasHeaderLevel ? 0.55 : 0
                        visible: opacity > 0
                        font: Fonts.system(11, Font.DemiBold)

                        Behavior on opacity {
                            NumberAnimation {
                                duration: 200
                            }
                        }
                    }
                }
                Row {
                    id: levelRow
                    objectName: "levelRow"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    opacity: root.notch.hasHeaderLevel ? 0.85 : 0
                    visible: opacity > 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 200
                        }
                    }

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        name: root.notch.headerLevel.symbol !== "" ? root.notch.headerLevel.symbol : "speaker.wave.2.fill"
                        size: 10
                        weight: Font.DemiBold
                    }
                    LevelBar {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 54
                        fraction: root.notch.headerLevel.level
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(32, implicitWidth)
                        horizontalAlignment: Text.AlignRight
                        text: root.notch.headerLevel.text
                        color: "white"
                        font: Fonts.monospacedDigits(10, Font.DemiBold)
                    }
                }
            }

            Repeater {
                model: root.content.awakeButton !== null ? 1 : 0
                delegate: AwakeButton {
                    y: (ExpandedHeader.buttonHeight - height) / 2
                    awake: root.content.awakeButton
                }
            }

            Item {
                width: gear.implicitWidth
                height: ExpandedHeader.buttonHeight
                anchors.verticalCenter: parent.verticalCenter

                Symbol {
                    id: gear
                    anchors.centerIn: parent
                    name: "gearshape.fill"
                    size: 12
                    weight: Font.DemiBold
                    opacity: 0.6
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.content.openSettings()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Settings")
                    Accessible.onPressAction: root.content.openSettings()
                }
            }
        }
    }

    // The selected tab's content: the new one fades in rising 6 points into place, the old
    // one fades out sinking; each is made when shown and let go once faded.
    Item {
        id: tabContent
        objectName: "tabContent"
        x: 14
        y: header.height + 8
        width: parent.width - 28
        height: parent.height - y - 14

        Repeater {
            model: root.content.tabs

            delegate: Item {
                id: page
                required property int tab
                required property string title
                required property string symbol
                readonly property bool selected: tab === root.notch.selectedTab

                objectName: "page-" + title
                width: tabContent.width
                height: tabContent.height
                opacity: selected ? 1 : 0
                visible: opacity > 0
                transform: Translate {
                    y: (1 - page.opacity) * 6
                }

                Behavior on opacity {
                    SpringAnimation {
                        spring: Springs.tab.spring
                        damping: Springs.tab.damping
                        epsilon: 0.01
                    }
                }

                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "media" ? 1 : 0
                    delegate: MediaView {
                        width: page.width
                        height: page.height
                        media: root.content.media
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "system" ? 1 : 0
                    delegate: SystemTabView {
                        width: page.width
                        height: page.height
                        system: root.content.system
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "shelf" ? 1 : 0
                    delegate: ShelfView {
                        width: page.width
                        height: page.height
                        shelf: root.content.shelf
                        dropTargeted: root.isDropTargeted
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "today" ? 1 : 0
                    delegate: TodayView {
                        width: page.width
                        height: page.height
                        today: root.content.today
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "weather" ? 1 : 0
                    delegate: WeatherView {
                        width: page.width
                        height: page.height
                        weather: root.content.weather
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "activity" ? 1 : 0
                    delegate: ActivityTabView {
                        width: page.width
                        height: page.height
                        tab: root.content.activity
                    }
                }
                Repeater {
                    model: page.visible && root.content.tabView(page.tab) === "placeholder" ? 1 : 0
                    delegate: PlaceholderTab {
                        width: page.width
                        height: page.height
                        symbol: page.symbol
                        title: page.title
                        detail: root.content.placeholderDetail(page.tab)
                    }
                }
            }
        }
    }
}
