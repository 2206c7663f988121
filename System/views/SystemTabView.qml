pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.System

// The system tab: up to four tiles side by side (CPU, GPU, RAM, SSD) and a footer line with
// the network rates, swap and battery.
Item {
    id: root
    required property SystemTabViewModel system

    readonly property color footerColor: Qt.rgba(1, 1, 1, 0.6)

    Column {
        width: root.width
        spacing: 8

        Row {
            id: tiles
            readonly property real tileWidth: SystemTabFormat.tileWidth(width, root.system.tileCount)
            width: parent.width
            spacing: SystemTabFormat.tileSpacing

            StatTile {
                objectName: "cpuTile"
                visible: root.system.showsCpu
                width: tiles.tileWidth
                anchors.verticalCenter: parent.verticalCenter
                title: "CPU"
                value: root.system.cpuValue
                detailContent: CoreBars {
                    visible: root.system.hasCores
                    cores: root.system.cores
                    color: Colors.cpu
                }
                graph: Sparkline {
                    objectName: "cpuSparkline"
                    width: tiles.tileWidth - 18
                    history: root.system.cpuHistory
                    color: Colors.cpu
                }
            }
            StatTile {
                objectName: "gpuTile"
                visible: root.system.showsGpu
                width: tiles.tileWidth
                anchors.verticalCenter: parent.verticalCenter
                title: "GPU"
                value: root.system.gpuValue
                detail: root.system.gpuDetail
                graph: Sparkline {
                    objectName: "gpuSparkline"
                    width: tiles.tileWidth - 18
                    history: root.system.gpuHistory
                    color: Colors.gpu
                }
            }
            StatTile {
                objectName: "ramTile"
                visible: root.system.showsRam
                width: tiles.tileWidth
                anchors.verticalCenter: parent.verticalCenter
                title: "RAM"
                value: root.system.ramValue
                detail: root.system.ramDetail
                accessory: PressurePill {
                    visible: root.system.hasPressure
                    text: root.system.pressureText
                    tint: root.system.ramColor
                }
                graph: Meter {
                    objectName: "ramMeter"
                    width: tiles.tileWidth - 18
                    fraction: root.system.ramFraction
                    color: root.system.ramColor
                }
            }
            StatTile {
                objectName: "ssdTile"
                visible: root.system.showsSsd
                width: tiles.tileWidth
                anchors.verticalCenter: parent.verticalCenter
                title: "SSD"
                value: root.system.ssdValue
                detail: root.system.ssdDetail
                graph: Meter {
                    objectName: "ssdMeter"
                    width: tiles.tileWidth - 18
                    fraction: root.system.ssdFraction
                    color: root.system.ssdColor
                }
            }
        }

        Item {
            objectName: "footer"
            visible: root.system.showsFooter
            width: parent.width
            height: 16

            Row {
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                visible: root.system.showsNetwork

                FooterLabel {
                    visible: !root.system.hasNetwork
                    symbol: "network"
                    text: "—"
                    Accessible.name: "Network unknown"
                }
                FooterLabel {
                    visible: root.system.hasNetwork
                    symbol: "arrow.down"
                    text: root.system.downloadText
                    Accessible.name: "Download " + text
                }
                FooterLabel {
                    visible: root.system.hasNetwork
                    symbol: "arrow.up"
                    text: root.system.uploadText
                    Accessible.name: "Upload " + text
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                TabularText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.system.swapText.length > 0
                    text: root.system.swapText
                    color: root.footerColor
                    size: 11
                    weight: Font.Medium
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Row {
                    objectName: "battery"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.system.showsBattery
                    spacing: 3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Battery " + root.system.batteryText

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.system.batterySymbol
                        size: 11
                        color: root.system.batteryColor
                    }
                    TabularText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.system.batteryText
                        color: root.footerColor
                        size: 11
                        weight: Font.Medium
                    }
                }
            }
        }
    }
}
