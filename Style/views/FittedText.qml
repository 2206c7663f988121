import QtQuick
import Orlet.Style

// One line of text in the system font that shrinks, down to `minimumScale` of its size, to fit
// its width; past that it is cut off at the end.
Text {
    id: root
    property real points: 12
    property int weight: Font.Normal
    property real minimumScale: 1
    // Digits of one width, so a changing number keeps its place.
    property bool monospacedDigits: false
    // Its width at full size, for a width that never needs more.
    readonly property real naturalWidth: natural.advanceWidth
    // The size it is drawn at, as a share of `points`.
    readonly property real fit: Fonts.fitScale(width, natural.advanceWidth, minimumScale)

    font: monospacedDigits ? Fonts.monospacedDigits(points * fit, weight)
                           : Fonts.system(points * fit, weight)
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    elide: Text.ElideRight

    TextMetrics {
        id: natural
        font: root.monospacedDigits ? Fonts.monospacedDigits(root.points, root.weight)
                                    : Fonts.system(root.points, root.weight)
        text: root.text
    }
}
