import QtQuick
import Orlet.Style

// A countdown's text, 16 high: the time left while it runs to an end, else its fixed text.
CountdownLayerView {
    implicitHeight: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
