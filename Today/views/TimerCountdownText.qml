import QtQuick
import Orlet.Style
import Orlet.Today

// The timer wing on the right: the time left, ticking while the timer runs.
CountdownLayerView {
    required property TimerWingModel model

    implicitHeight: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    countdown: model.countdown
    color: Colors.warn
}
