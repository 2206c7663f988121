import QtQuick
import Orlet.Notch
import Orlet.Style
import Orlet.Activity
import Orlet.Media
import Orlet.Awake
import Orlet.Today
import Orlet.System

// The wings of the closed notch: what the live activity shows left and right of the camera,
// and the lyric line under them while a song with synced lyrics plays.
Item {
    id: root
    required property int activity
    required property real notchWidth
    required property real notchHeight
    required property NotchContent content

    readonly property NowPlayingWingModel nowPlaying: content.nowPlaying

    Row {
        id: wings
        width: parent.width
        height: root.notchHeight

        Item {
            objectName: "leading"
            width: (wings.width - root.notchWidth) / 2
            height: parent.height

            Loader {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                // The notch's enumerations come from a foreign registration the linter does not
                // follow.
                // qmllint disable unqualified
                sourceComponent: {
                    switch (root.activity) {
                    case Notch.NowPlaying:
                        return root.nowPlaying ? artwork : null;
                    case Notch.Timer:
                        return root.content.timer ? timerSymbol : null;
                    case Notch.Cpu:
                        return cpuSymbol;
                    case Notch.Awake:
                        return steamCup;
                    case Notch.Agent:
                        return root.content.agent ? agentLeading : null;
                    case Notch.Demo:
                        return sparkles;
                    }
                    return null;
                }
                        }
        }
        // The camera housing.
        Item {
            width: root.notchWidth
            height: parent.height
        }
        Item {
            objectName: "trailing"
            width: (wings.width - root.notchWidth) / 2
            height: parent.height

            Loader {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                // The notch's enumerations come from a foreign registration the linter does not
                // follow.
                // qmllint disable unqualified
                sourceComponent: {
                    switch (root.activity) {
                    case Notch.NowPlaying:
                        return root.nowPlaying ? waveform : null;
                    case Notch.Timer:
                        return root.content.timer ? timerText : null;
                    case Notch.Cpu:
                        return root.content.cpu ? cpuText : null;
                    case Notch.Awake:
                        return root.content.awake ? awakeText : null;
                    case Notch.Agent:
                        return root.content.agent ? agentTrailing : null;
                    case Notch.Demo:
                        return demoWaveform;
                    }
                    return null;
                }
                        }
        }
    }

    // The line of the song that plays now, in the artwork's tint.
    Loader {
        objectName: "lyricLine"
        y: root.notchHeight
        x: 16
        width: parent.width - 32
        height: 20
        // qmllint disable unqualified
        active: root.activity === Notch.NowPlaying && root.nowPlaying !== null
            opacity: active && root.nowPlaying.showsLyricLine ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation {
                duration: 200
                // qmllint disable
                easing.type: Easing.InOutQuad
                // qmllint enable
            }
        }
        // qmllint disable unqualified
        sourceComponent: LyricLineView {
            stateText: root.nowPlaying.lyricStateText
            line: root.nowPlaying.lyricLine
            lineIndex: root.nowPlaying.lyricIndex
            font: Fonts.system(12.5, Font.DemiBold)
            color: root.nowPlaying.tint
        }
        }

    // The wings below reach the view's own properties from their components.
    // qmllint disable unqualified
    Component {
        id: artwork
        ArtworkView {
            artwork: root.nowPlaying.artwork
            size: 22
        }
    }
    Component {
        id: waveform
        WaveformView {
            width: 18
            height: 14
            color: root.nowPlaying.tint
            animating: root.nowPlaying.playing
        }
    }
    Component {
        id: timerSymbol
        Symbol {
            name: root.content.timer.symbol
            size: 13
            weight: Font.DemiBold
            color: Colors.warn
        }
    }
    Component {
        id: timerText
        TimerCountdownText {
            width: 44
            model: root.content.timer
        }
    }
    Component {
        id: cpuSymbol
        Symbol {
            name: "cpu"
            size: 13
            weight: Font.DemiBold
            color: Colors.cpu
        }
    }
    Component {
        id: cpuText
        CpuTrailing {
            model: root.content.cpu
        }
    }
    Component {
        id: steamCup
        SteamCupView {
            width: 18
            height: 22
        }
    }
    Component {
        id: awakeText
        AwakeTrailing {
            model: root.content.awake
        }
    }
    Component {
        id: agentLeading
        AgentLeading {
            agent: root.content.agent
        }
    }
    Component {
        id: agentTrailing
        AgentTrailing {
            agent: root.content.agent
        }
    }
    Component {
        id: sparkles
        Symbol {
            name: "sparkles"
            size: 13
            weight: Font.DemiBold
            color: Colors.orange
        }
    }
    Component {
        id: demoWaveform
        WaveformView {
            width: 18
            height: 14
            color: Colors.orange
            animating: true
        }
    }
    // qmllint enable unqualified
}
