import QtQuick
import Orlet.Style
import Orlet.System

// The CPU wing's figure: the total load in monospaced digits, in the CPU colour.
TabularText {
    required property CpuWingModel model

    text: model.text
    color: Colors.cpu
    size: 12
    weight: Font.DemiBold
    Accessible.role: Accessible.StaticText
    Accessible.name: "CPU " + model.text
}
