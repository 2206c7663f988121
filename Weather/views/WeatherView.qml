import QtQuick
import Orlet.Style
import Orlet.Weather

// The weather tab: the conditions now, today's details and the next hours; without a report,
// the loading placeholder or a prompt saying what is missing.
Item {
    id: root
    required property WeatherViewModel weather

    Component.onCompleted: weather.appeared()

    // The report.
    Item {
        anchors.fill: parent
        visible: root.weather.face === WeatherViewModel.Report

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            // Now: the condition beside the temperature, its title and the place.
            Row {
                width: 200
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Item {
                    id: conditionFrame
                    width: 52
                    height: 52
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol {
                        anchors.centerIn: parent
                        name: root.weather.conditionSymbol
                        size: 40
                        multicolor: true
                    }
                }
                Column {
                    // What the 200-point block leaves beside the symbol.
                    width: 200 - conditionFrame.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: root.weather.temperature
                        color: "white"
                        font: Fonts.system(34, Font.DemiBold)
                    }
                    Text {
                        text: root.weather.conditionTitle
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font: Fonts.system(12, Font.DemiBold)
                    }
                    Row {
                        width: parent.width
                        spacing: 3
                        Symbol {
                            id: locationSymbol
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.weather.placeIsLocated
                            name: "location.fill"
                            size: 8
                            color: Qt.rgba(1, 1, 1, 0.5)
                        }
                        Text {
                            width: Math.min(implicitWidth, parent.width - (locationSymbol.visible
                                                                          ? locationSymbol.width + parent.spacing : 0))
                            elide: Text.ElideRight
                            text: root.weather.placeName
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font: Fonts.system(11)
                        }
                    }
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    DetailItem {
                        symbol: "thermometer.medium"
                        text: root.weather.highLow
                    }
                    DetailItem {
                        symbol: "figure.walk"
                        text: root.weather.feelsLike
                    }
                    DetailItem {
                        visible: root.weather.hasWind
                        symbol: "wind"
                        text: root.weather.wind
                    }
                    DetailItem {
                        visible: root.weather.hasSun
                        symbol: root.weather.sunSymbol
                        text: root.weather.sunTime
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Repeater {
                        model: root.weather.hours
                        HourCell {}
                    }
                }
            }
        }
    }

    PlaceholderTab {
        anchors.fill: parent
        visible: root.weather.face === WeatherViewModel.Placeholder
        symbol: "cloud.sun.fill"
        title: "Weather"
        detail: "Loading…"
    }

    WeatherPrompt {
        anchors.fill: parent
        visible: root.weather.face === WeatherViewModel.Prompt
        weather: root.weather
    }

    component DetailItem: Row {
        id: item
        required property string symbol
        required property string text
        spacing: 3
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: item.symbol
            size: 9.5
            weight: Font.DemiBold
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            color: "white"
            font: Fonts.system(10.5, Font.Medium)
        }
    }
}
