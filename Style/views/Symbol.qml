import QtQuick
import Orlet.Style

// A system symbol name drawn at a point size and weight.
Text {
    required property string name
    property real size: 12
    property int weight: Font.Normal
    property bool multicolor: false

    text: name
    font: Fonts.system(size, weight)
}
