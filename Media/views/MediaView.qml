import QtQuick
import Orlet.Style
import Orlet.Media

// The media tab: the artwork beside the track, its lyric line, the scrubber and the controls,
// all in the artwork's tint; without music, the placeholder saying why.
Item {
    id: root
    required property MediaViewModel media

    // The scrubber beats only while the tab is on screen: the model hears once of each change.
    property bool watching: false
    function follow() {
        if (visible !== watching) {
            watching = visible
            watching ? media.appeared() : media.disappeared()
        }
    }
    onVisibleChanged: follow()
    Component.onCompleted: follow()
    Component.onDestruction: if (watching) media.disappeared()

    readonly property var lyricsSpring: Springs.of(0.25, 1.0)

    PlaceholderTab {
        anchors.fill: parent
        visible: !root.media.hasInfo
        symbol: "music.note"
        title: "Nothing playing"
        detail: root.media.placeholderDetail
    }

    Item {
        id: playing
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        visible: root.media.hasInfo

        ArtworkView {
            id: artwork
            anchors.verticalCenter: parent.verticalCenter
            size: 104
            artwork: root.media.artwork
            appIcon: root.media.appIcon
        }

        Item {
            id: details
            anchors.left: artwork.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 2
            anchors.bottomMargin: 2

            Column {
                id: track
                width: parent.width

                Text {
                    width: parent.width
                    text: root.media.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: "white"
                    font: Fonts.system(root.media.lyricsEnabled ? 15 : 16, Font.DemiBold)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: root.media.subtitle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font: Fonts.system(root.media.lyricsEnabled ? 11 : 12)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                LyricLineView {
                    objectName: "lyricLine"
                    width: parent.width
                    // Opens and closes on a spring; the block above settles with it.
                    height: root.media.lyricsEnabled ? 20 : 0
                    opacity: root.media.lyricsEnabled ? 1 : 0
                    visible: height > 0
                    Behavior on height {
                        SpringAnimation {
                            spring: root.lyricsSpring.spring
                            damping: root.lyricsSpring.damping
                            epsilon: 0.25
                        }
                    }
                    Behavior on opacity {
                        SpringAnimation {
                            spring: root.lyricsSpring.spring
                            damping: root.lyricsSpring.damping
                            epsilon: 0.01
                        }
                    }
                    stateText: root.media.lyricStateText
                    line: root.media.lyricLine
                    lineIndex: root.media.lyricIndex
                    font: Fonts.system(13.5, Font.Bold)
                    alignment: Text.AlignLeft
                }
            }

            // Midway between the track and the controls, at least 6 points from each.
            Scrubber {
                id: scrubber
                width: parent.width
                y: track.height + Math.max(6, (controls.y - track.height - height) / 2)
                media: root.media
            }

            Item {
                id: controls
                width: parent.width
                // The lyrics button's 26 points, and room for the line box of the 22-point
                // play glyph, which is taller than the glyph.
                height: 30
                anchors.bottom: parent.bottom

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 18
                    ControlButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "backward.fill"
                        size: 15
                        label: "Previous"
                        onActivated: root.media.previous()
                    }
                    ControlButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: root.media.playPauseSymbol
                        size: 22
                        label: root.media.playing ? "Pause" : "Play"
                        onActivated: root.media.togglePlayPause()
                    }
                    ControlButton {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "forward.fill"
                        size: 15
                        label: "Next"
                        onActivated: root.media.next()
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    LyricsButton {
                        anchors.verticalCenter: parent.verticalCenter
                        media: root.media
                    }
                    VolumeControl {
                        anchors.verticalCenter: parent.verticalCenter
                        media: root.media
                    }
                }
            }
        }
    }
}
