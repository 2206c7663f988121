import QtQuick

// A system symbol name drawn at a point size and weight.
Text {
    required property string name
    property real size: 12
    property int weight: Font.Normal

    text: name
    font.pixelSize: size
    font.weight: weight
}
