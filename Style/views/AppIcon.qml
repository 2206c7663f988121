import QtQuick
import Orlet.Style

// An application's icon by desktop id in a size × size square, or a dashed app outline when it
// has none. Whether it has one comes from C++ (AppIcons), so a missing icon never shows a
// failed load first.
Item {
    id: root
    required property string appId
    required property bool hasIcon
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        visible: root.hasIcon
        source: root.hasIcon ? "image://orlet/app/" + root.appId : ""
        sourceSize: Qt.size(root.size, root.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Symbol {
        anchors.centerIn: parent
        visible: !root.hasIcon
        name: "app.dashed"
        size: root.size * 0.7
        color: Qt.rgba(1, 1, 1, 0.7)
    }
}
