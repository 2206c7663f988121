import QtQuick
import Orlet.Style

// An application's icon by desktop id in a size × size square, or a dashed app outline when it
// has none. Whether it has one comes from C++ (AppIcons.has), so a missing icon never shows a
// failed load first.
Item {
    id: root
    // The application's desktop id when it has an icon that draws, else "": one value, so the
    // picture and the outline never disagree.
    required property string appId
    readonly property bool hasIcon: appId !== ""
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        visible: root.hasIcon
        source: root.hasIcon ? "image://orlet/app/" + root.appId : ""
        // qmllint disable
        sourceSize: Qt.size(root.size, root.size)
        // qmllint enable
        fillMode: Image.PreserveAspectFit
        smooth: true
        // AppIcons keeps every picture; Qt's own cache would hold a second copy, and its
        // textures, past the last window.
        cache: false
    }
    Symbol {
        anchors.centerIn: parent
        visible: !root.hasIcon
        name: "app.dashed"
        size: root.size * 0.7
        color: Qt.rgba(1, 1, 1, 0.7)
    }
}
