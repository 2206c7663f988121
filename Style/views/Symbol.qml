import QtQuick
import Orlet.Style

// A system symbol name drawn at a point size and weight, from the symbol font: a square about as
// tall as a line of text of that size.
Item {
    id: root
    required property string name
    property real size: 12
    property int weight: Font.Normal
    property color color: "white"
    // Draws the symbol in its own colour where it has one (a yellow sun), else in `color`.
    property bool multicolor: false

    // A symbolGlyph; Qt 6.4 cannot declare a property of a module's value type.
    readonly property var glyph: Symbols.glyph(name)

    implicitWidth: size * Symbols.scale
    implicitHeight: implicitWidth

    Text {
        // Says it draws a symbol, for whatever lists the texts of a view.
        readonly property string name: root.name

        anchors.centerIn: parent
        text: root.glyph.text
        color: root.multicolor && root.glyph.hasTint ? root.glyph.tint : root.color
        font: Fonts.family(root.glyph.family, root.size * Symbols.scale, root.weight)
    }
}
