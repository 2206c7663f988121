import QtQuick
import Orlet.Style
import Orlet.Awake

// The keep-awake wing on the right, by mode: the time left, the application waited for, or
// the infinity sign; nothing while keep-awake is off.
Item {
    id: root
    required property AwakeWingModel model

    implicitWidth: countdown.visible ? countdown.implicitWidth
                 : appName.visible ? appName.width
                 : infinity.visible ? infinity.implicitWidth : 0
    implicitHeight: 16

    CountdownText {
        id: countdown
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        visible: root.model.mode === AwakeWingModel.Until
        countdown: root.model.countdown
        color: Colors.amber
    }

    Text {
        id: appName
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 70)
        visible: root.model.mode === AwakeWingModel.WhileRunning
        text: root.model.appName
        color: Colors.amber
        font: Fonts.system(11, Font.DemiBold)
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Symbol {
        id: infinity
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.model.mode === AwakeWingModel.Indefinite
        name: "infinity"
        size: 12
        weight: Font.Bold
        color: Colors.amber
    }
}
